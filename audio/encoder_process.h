#pragma once
// Feeds an outside encoder program: starts it directly (no shell) from an argument list in a
// working folder under a UTF-8 locale, writes a WAV header and then the PCM to its standard
// input, captures what it prints, and tells how it ended. One owner thread; a helper thread
// drains the program's output so that it never blocks on a full pipe.

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

#include "audio/pcm_sink.h"

namespace vt::audio {

struct EncoderStart {
  QString Program{};         // a path (relative to the current folder) or a bare name looked up on PATH
  QStringList Arguments{};   // each one reaches the program exactly as given
  QString WorkingDirectory{};  // the program's current folder; empty = ours
  int SampleRate = 44100;    // of the PCM that will be written, Hz
  int Channels = 2;
  // The file the program is to write, relative to WorkingDirectory; when given, a program that
  // ends well without leaving it (or leaves it empty) has failed.
  QString OutputFile{};
  QString OutputShownAs{};  // the name a failure names instead of OutputFile (a temporary name)
  // Asked about every 50 ms while the program keeps us waiting (a full pipe, the wait for its
  // end); true stops the program at once (TERM, then KILL) and the result is Cancelled.
  std::function<bool()> CancelRequested{};
  int StallTimeoutMs = 60000;  // a program that takes no input for this long is stuck
  int ExitTimeoutMs = 60000;   // a program that has not ended this long after its input is stuck
};

class EncoderProcess final : public PcmSink {
 public:
  // StartFailed when the program could not be started.
  [[nodiscard]] static core::Result<std::unique_ptr<EncoderProcess>, EncodeFailure> Start(
      const EncoderStart& start);
  // Without Finish(): closes the input, gives the program a moment to end, then kills it.
  ~EncoderProcess() override;
  EncoderProcess(const EncoderProcess&) = delete;
  EncoderProcess& operator=(const EncoderProcess&) = delete;

  bool Write(const std::int16_t* samples, std::size_t count) override;
  // Closes the input and waits for the program. Ok only when the program took every byte,
  // exited with status 0 and, when OutputFile was given, left that file non-empty.
  [[nodiscard]] EncodeResult Finish() override;

  // What the program printed on standard output and standard error (the first 64 KiB).
  [[nodiscard]] QString CapturedOutput() const;

 private:
  struct Impl;
  explicit EncoderProcess(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> m_impl;
};

// The lines of an encoder's output worth showing in a warning: progress redraws (text ended by
// a carriage return, "[ 4.8%]" lines) left out; the lines that tell of an error when there are
// any, else the last ones; at most five.
[[nodiscard]] QString EncoderMessageLines(const QString& output);

}  // namespace vt::audio
