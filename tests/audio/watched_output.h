#pragma once
// An output in front of another that counts the periods asked for and knows whether it runs, so
// that a test of a pause or a stop waits until the output has asked again, or has been stopped
// (after which nothing more can come), instead of waiting a fixed time. Control from the owner
// thread; the counts from any thread.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>

#include "audio/audio_output.h"

namespace vt::audio::testing {

class WatchedOutput final : public AudioOutput {
 public:
  explicit WatchedOutput(std::unique_ptr<AudioOutput> inner) : m_inner(std::move(inner)) {}

  core::Result<void> Open(const OutputFormat& format, RenderCallback render) override {
    return m_inner->Open(format, [this, render = std::move(render)](std::int16_t* dst, std::size_t frames) {
      const std::size_t real = render(dst, frames);
      m_periods.fetch_add(1);
      return real;
    });
  }
  void Start() override {
    m_running = true;
    m_inner->Start();
  }
  void Stop() override {
    m_inner->Stop();
    m_running = false;
  }
  void Close() override {
    m_inner->Close();
    m_running = false;
  }
  [[nodiscard]] double BufferSeconds() const override { return m_inner->BufferSeconds(); }
  [[nodiscard]] bool Lost() const override { return m_inner->Lost(); }

  [[nodiscard]] std::uint64_t Periods() const { return m_periods.load(); }
  // Started and not stopped since: callbacks may still come.
  [[nodiscard]] bool Running() const { return m_running.load(); }
  // True once the output has been stopped or has asked for `more` periods after the first
  // `from`: by then a playback that should take nothing has had its chances to take something.
  [[nodiscard]] bool AskedAgainOrStopped(std::uint64_t from, std::uint64_t more) const {
    return !Running() || Periods() >= from + more;
  }

 private:
  std::unique_ptr<AudioOutput> m_inner;
  std::atomic<std::uint64_t> m_periods{0};
  std::atomic<bool> m_running{false};
};

}  // namespace vt::audio::testing
