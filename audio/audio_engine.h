#pragma once
// Start-up and shutdown of the audio layer: checks that the libraries loaded at run time are
// the ones the program was built with, opens the output, checks the decoders. Owned by the
// program's start-up code; GUI thread.

#include <QString>

#include <optional>
#include <span>
#include <vector>

#include "core/result.h"

namespace vt::audio {

// A library's major version as built against and as loaded at run time.
struct LibraryVersion {
  QString Name;  // as shown in the message: "libavcodec", "SoundTouch", "libswresample"
  int Built = 0;
  int Loaded = 0;
};

// The message for the first library whose loaded major version differs from the built one.
[[nodiscard]] std::optional<QString> CheckLibraryVersions(std::span<const LibraryVersion> versions);

struct EngineOptions {
  // A batch run ("run" on the command line) plays nothing and goes on without an output.
  bool OutputRequired = true;
  // Without OutputRequired: still look for the output (OutputAvailable() tells), for a window
  // that starts without sound and says so, instead of not starting.
  bool ProbeOutput = false;
};

class AudioEngine {
 public:
  AudioEngine() = default;
  ~AudioEngine();  // shuts down if still started
  AudioEngine(const AudioEngine&) = delete;
  AudioEngine& operator=(const AudioEngine&) = delete;

  // In order, the first failure stops it: library versions, output device, decoders. The
  // reason is the start-up error as the user sees it.
  [[nodiscard]] core::Result<void> StartUp(const EngineOptions& options = {});
  // Releases the output. Safe to call after a failed start-up and more than once.
  void ShutDown();

  // Whether Windows Media files can be decoded (the ASF demuxer and a WMA decoder exist).
  [[nodiscard]] bool WmaSupported() const { return m_wmaSupported; }
  // Whether an output device could be opened; playback needs it.
  [[nodiscard]] bool OutputAvailable() const { return m_outputAvailable; }

  [[nodiscard]] static std::vector<LibraryVersion> CurrentLibraryVersions();

 private:
  bool m_wmaSupported = true;
  bool m_outputAvailable = false;
  bool m_audioInitialised = false;
};

}  // namespace vt::audio
