#pragma once
// The speed panel with its preview playing for real: through SDL into a sound route of the
// test's own (a private PulseAudio null sink, else SDL's disk driver), recorded from there.

#include <memory>

#include "audio/audio_output.h"
#include "tests/support/sound_test_route.h"
#include "tests/ui/panel_fixture.h"

namespace vt::ui::testing {

class SoundPanelFixture : public PanelFixture {
 protected:
  void SetUp() override {
    QString why;
    m_route = test::OpenTestSoundRoute(why);
    ASSERT_TRUE(m_route) << why.toStdString();
    MakePanel([] { return audio::CreateSdlAudioOutput(); });
  }
  // The panel, and with it the player, goes before the route's server does.
  void TearDown() override { m_panel.reset(); }

  std::unique_ptr<test::SoundRoute> m_route;
};

}  // namespace vt::ui::testing
