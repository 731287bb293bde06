#pragma once
// Where pulled PCM goes to be stored: an encoder's standard input or a WAV file. One owner
// thread.

#include <QString>

#include <cstddef>
#include <cstdint>

#include "core/result.h"

namespace vt::audio {

enum class EncodeStatus {
  StartFailed,  // the program could not be started (missing, not executable...)
  ExitStatus,   // the program ended with a non-zero status or by a signal, or did not end
  BrokenPipe,   // the program stopped reading before all audio was written: output truncated
  WriteFailed,  // writing the output failed (disk full, file too big, encoder stuck)
  NoOutput,     // the program ended well but left no output file, or an empty one
  Cancelled,    // the run was cancelled while the program ran; it has been stopped
};

struct EncodeFailure {
  EncodeStatus Status = EncodeStatus::WriteFailed;
  QString Reason;  // for the warning: what failed, and the first lines of the encoder's output
};

using EncodeResult = core::Result<void, EncodeFailure>;

class PcmSink {
 public:
  virtual ~PcmSink() = default;
  // Interleaved samples in the format the sink was opened with. False once the sink has
  // failed; later writes are dropped and Finish() tells why.
  virtual bool Write(const std::int16_t* samples, std::size_t count) = 0;
  // Ends the output (closes the encoder's input and waits for it, or completes the file).
  // Call once; a sink destroyed without it finishes quietly.
  [[nodiscard]] virtual EncodeResult Finish() = 0;
};

}  // namespace vt::audio
