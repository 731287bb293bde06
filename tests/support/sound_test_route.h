#pragma once
// The sound route of a test that plays for real: opened, named in the test's report (property
// "sound_route") and printed, with why the null sink could not start when SDL's disk driver
// stands in, so that every figure a sound test prints says which route it came from.
// Test thread.

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "tests/support/sound_route.h"

namespace vt::test {

// The route, or nullptr when neither the null sink nor the disk driver can be set up (why says
// so); the caller fails on nullptr.
[[nodiscard]] inline std::unique_ptr<SoundRoute> OpenTestSoundRoute(QString& why, int rate = 44100,
                                                                    int channels = 2) {
  std::unique_ptr<SoundRoute> route = SoundRoute::Open(&why, rate, channels);
  if (!route) return nullptr;
  const std::string name = route->Name().toStdString();
  ::testing::Test::RecordProperty("sound_route", name);
  if (why.isEmpty()) {
    std::printf("sound route: %s\n", name.c_str());
  } else {
    std::printf("sound route: %s (the null sink could not start: %s)\n", name.c_str(), why.toStdString().c_str());
  }
  std::fflush(stdout);
  return route;
}

}  // namespace vt::test
