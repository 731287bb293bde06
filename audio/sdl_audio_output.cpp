#include <SDL.h>

#include "audio/audio_output.h"

namespace vt::audio {

namespace {

// Frames per device period: small enough that a live change is heard soon, large enough
// for desktop sound servers not to drop out.
constexpr Uint16 kPeriodFrames = 1024;

class SdlAudioOutput final : public AudioOutput {
 public:
  ~SdlAudioOutput() override { Close(); }

  core::Result<void> Open(const OutputFormat& format, RenderCallback render) override {
    Close();
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // Ctrl+C and kill keep their default effect
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return core::Failure{QString::fromUtf8(SDL_GetError())};
    m_subsystem = true;
    m_render = std::move(render);
    m_channels = format.Channels;
    SDL_AudioSpec want{};
    want.freq = format.SampleRate;
    want.format = AUDIO_S16SYS;
    want.channels = static_cast<Uint8>(format.Channels);
    want.samples = kPeriodFrames;
    want.callback = &SdlAudioOutput::Callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    // No allowed changes: SDL converts our format to the device's itself.
    m_device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (m_device == 0) {
      const QString why = QString::fromUtf8(SDL_GetError());
      Close();
      return core::Failure{why};
    }
    m_bufferSeconds = double(have.samples) / double(format.SampleRate);
    return {};
  }

  void Start() override {
    if (m_device != 0) SDL_PauseAudioDevice(m_device, 0);
  }

  void Stop() override {
    if (m_device == 0) return;
    SDL_PauseAudioDevice(m_device, 1);
    // Taking the device lock waits for a running callback to return.
    SDL_LockAudioDevice(m_device);
    SDL_UnlockAudioDevice(m_device);
  }

  void Close() override {
    if (m_device != 0) {
      SDL_CloseAudioDevice(m_device);
      m_device = 0;
    }
    if (m_subsystem) {
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      m_subsystem = false;
    }
  }

  double BufferSeconds() const override { return m_bufferSeconds; }

  // SDL reports a disconnected device as stopped; a merely paused one stays paused.
  bool Lost() const override { return m_device != 0 && SDL_GetAudioDeviceStatus(m_device) == SDL_AUDIO_STOPPED; }

 private:
  static void SDLCALL Callback(void* userdata, Uint8* stream, int len) {
    auto* self = static_cast<SdlAudioOutput*>(userdata);
    const std::size_t frames = std::size_t(len) / (sizeof(std::int16_t) * std::size_t(self->m_channels));
    self->m_render(reinterpret_cast<std::int16_t*>(stream), frames);
  }

  SDL_AudioDeviceID m_device = 0;
  bool m_subsystem = false;
  RenderCallback m_render;
  int m_channels = 2;
  double m_bufferSeconds = 0;
};

}  // namespace

std::unique_ptr<AudioOutput> CreateSdlAudioOutput() { return std::make_unique<SdlAudioOutput>(); }

}  // namespace vt::audio
