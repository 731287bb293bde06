// GoogleTest main for widget tests: one QApplication on the offscreen platform.
#include <gtest/gtest.h>

#include <QApplication>

#include "tests/support/private_user_folders.h"

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  qputenv("LC_ALL", "C.UTF-8");
  // The texts the tests compare are the English ones; LANGUAGE would outweigh LC_ALL.
  qunsetenv("LANGUAGE");
  const vt::test::PrivateUserFolders folders;
  QApplication app(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
