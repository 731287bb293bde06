#pragma once
// Helpers of the preview tests: an output factory whose recordings outlive the playback that
// used them, an application object for the controller's timers, and a wait that turns the
// event loop.

#include <QCoreApplication>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "audio/preview_controller.h"
#include "tests/support/core_application.h"
#include "tests/support/recording_audio_output.h"

namespace vt::audio::testing {

// The controller's timers need an application object on the test's thread.
using vt::test::EnsureCoreApplication;
using vt::test::WaitWithEvents;

// Hands everything to a recording output the test keeps, so that what was played can still
// be read once the controller has freed its playback.
class SharedRecordingOutput final : public AudioOutput {
 public:
  explicit SharedRecordingOutput(std::shared_ptr<RecordingAudioOutput> target) : m_target(std::move(target)) {}
  core::Result<void> Open(const OutputFormat& format, RenderCallback render) override {
    return m_target->Open(format, std::move(render));
  }
  void Start() override { m_target->Start(); }
  void Stop() override { m_target->Stop(); }
  void Close() override { m_target->Close(); }
  double BufferSeconds() const override { return m_target->BufferSeconds(); }

 private:
  std::shared_ptr<RecordingAudioOutput> m_target;
};

// A factory making one fresh recording output per Start(); Last() is the latest.
class RecordingFactory {
 public:
  explicit RecordingFactory(RecordingAudioOutput::Options options) : m_options(options) {}
  PreviewController::OutputFactory Factory() {
    return [this] {
      m_last = std::make_shared<RecordingAudioOutput>(m_options);
      return std::make_unique<SharedRecordingOutput>(m_last);
    };
  }
  [[nodiscard]] std::vector<std::int16_t> Recorded() const { return m_last ? m_last->Recorded() : std::vector<std::int16_t>{}; }
  [[nodiscard]] RecordingAudioOutput* Last() const { return m_last.get(); }

 private:
  RecordingAudioOutput::Options m_options;
  std::shared_ptr<RecordingAudioOutput> m_last;
};


}  // namespace vt::audio::testing
