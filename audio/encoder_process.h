#pragma once
// Feeds an outside encoder program: starts it directly (no shell) from an argument list in a
// working folder under a UTF-8 locale, writes a WAV header and then the PCM to its standard
// input, captures what it prints, and tells how it ended. One owner thread; a helper thread
// drains the program's output so that it never blocks on a full pipe.

#include <QString>
#include <QStringList>

#include <memory>

#include "audio/pcm_sink.h"

namespace vt::audio {

struct EncoderStart {
  QString Program;           // a path (relative to the current folder) or a bare name looked up on PATH
  QStringList Arguments;     // each one reaches the program exactly as given
  QString WorkingDirectory;  // the program's current folder; empty = ours
  int SampleRate = 44100;    // of the PCM that will be written, Hz
  int Channels = 2;
};

class EncoderProcess;

struct EncoderStartResult {
  std::unique_ptr<EncoderProcess> Process;  // null when the program could not be started
  EncodeResult Failure;                     // StartFailed with the reason, when Process is null
};

class EncoderProcess final : public PcmSink {
 public:
  [[nodiscard]] static EncoderStartResult Start(const EncoderStart& start);
  // Without Finish(): closes the input, gives the program a moment to end, then kills it.
  ~EncoderProcess() override;
  EncoderProcess(const EncoderProcess&) = delete;
  EncoderProcess& operator=(const EncoderProcess&) = delete;

  bool Write(const std::int16_t* samples, std::size_t count) override;
  // Closes the input and waits for the program (killed after 60 s). Ok only when every byte
  // was taken and the program exited with status 0.
  [[nodiscard]] EncodeResult Finish() override;

  // What the program printed on standard output and standard error (the first 64 KiB).
  [[nodiscard]] QString CapturedOutput() const;

 private:
  struct Impl;
  explicit EncoderProcess(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> m_impl;
};

}  // namespace vt::audio
