// GoogleTest main of the non-widget suites. The environment is set here rather than through
// ctest, so that a test binary run by hand behaves as under ctest: offscreen Qt, no sound
// device, and a UTF-8 locale for the outside tools that the fixtures start (lame, oggenc).
#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  setenv("LC_ALL", "C.UTF-8", 1);
  // The texts the tests compare are the English ones; LANGUAGE would outweigh LC_ALL.
  unsetenv("LANGUAGE");
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
