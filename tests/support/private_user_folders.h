#pragma once
// For a test program that builds the window: the window keeps loops and its practice switch in
// the user's data and configuration folders, so the program gets folders of its own for as
// long as this object lives (make it first in main, before the QApplication).

#include <QTemporaryDir>

namespace vt::test {

class PrivateUserFolders {
 public:
  PrivateUserFolders() {
    qputenv("XDG_DATA_HOME", (m_home.path() + QStringLiteral("/data")).toUtf8());
    qputenv("XDG_CONFIG_HOME", (m_home.path() + QStringLiteral("/config")).toUtf8());
  }

 private:
  QTemporaryDir m_home;
};

}  // namespace vt::test
