#include "audio/audio_engine.h"

#include <SDL.h>
#include <SoundTouch.h>

#include "audio/ffmpeg_handles.h"
#include "core/message_table.h"

namespace vt::audio {

using core::Message;
using core::MessageId;

std::optional<QString> CheckLibraryVersions(std::span<const LibraryVersion> versions) {
  for (const LibraryVersion& v : versions) {
    if (v.Built != v.Loaded) return Message(MessageId::IncorrectLibraryVersion).arg(v.Name).arg(v.Built);
  }
  return std::nullopt;
}

std::vector<LibraryVersion> AudioEngine::CurrentLibraryVersions() {
  return {
      {QStringLiteral("libavcodec"), LIBAVCODEC_VERSION_MAJOR, int(AV_VERSION_MAJOR(avcodec_version()))},
      {QStringLiteral("SoundTouch"), SOUNDTOUCH_VERSION_ID / 10000, int(soundtouch::SoundTouch::getVersionId() / 10000)},
      {QStringLiteral("libswresample"), LIBSWRESAMPLE_VERSION_MAJOR, int(AV_VERSION_MAJOR(swresample_version()))},
  };
}

AudioEngine::~AudioEngine() { ShutDown(); }

core::Result<void> AudioEngine::StartUp(const EngineOptions& options) {
  // Failures reach the user as values; FFmpeg's own console chatter would only clutter the
  // terminal front end.
  av_log_set_level(AV_LOG_QUIET);

  const std::vector<LibraryVersion> versions = CurrentLibraryVersions();
  if (const std::optional<QString> mismatch = CheckLibraryVersions(versions)) return core::Failure{*mismatch};

  m_outputAvailable = false;
  QString outputError;
  ShutDown();  // a second start-up begins afresh
  // SDL's own SIGINT/SIGTERM handlers would turn Ctrl+C and kill into events nobody reads.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (!options.OutputRequired && !options.ProbeOutput) {
    // A batch run never plays, so it leaves the sound system alone: probing a missing device
    // makes the sound libraries write their complaints onto the terminal of the run.
  } else if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
    m_audioInitialised = true;
    // Open and close the default device once: initialising the driver alone does not prove
    // that a device can play.
    SDL_AudioSpec want{};
    want.freq = 44100;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 1024;
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    if (device != 0) {
      SDL_CloseAudioDevice(device);
      m_outputAvailable = true;
    } else {
      outputError = QString::fromUtf8(SDL_GetError());
    }
  } else {
    outputError = QString::fromUtf8(SDL_GetError());
  }
  if (!m_outputAvailable && options.OutputRequired) {
    if (outputError.isEmpty()) outputError = QStringLiteral("no audio device");
    return core::Failure{Message(MessageId::CannotInitializeOutput).arg(outputError)};
  }

  m_wmaSupported = av_find_input_format("asf") != nullptr && avcodec_find_decoder(AV_CODEC_ID_WMAV2) != nullptr;
  if (av_find_input_format("mp4") == nullptr || avcodec_find_decoder(AV_CODEC_ID_AAC) == nullptr) {
    return core::Failure{Message(MessageId::CannotPlugInAacDecoder)};
  }
  return {};
}

void AudioEngine::ShutDown() {
  if (m_audioInitialised) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    m_audioInitialised = false;
  }
  m_outputAvailable = false;
}

}  // namespace vt::audio
