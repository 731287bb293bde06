#pragma once
// The window's own settings file: the sizes and places the user gave the windows and their
// parts (size, position, splitter, columns, sort; the practice overview's sizes), kept apart
// from the preferences file, beside it. Each part keeps its values in a group of its own
// ("window", "splitter", "fileList", "practice"). Set once at start-up, read on the GUI thread.

#include <QSettings>
#include <QString>
#include <memory>

namespace vt::core {

// "VelotoolLayout.ini" in the folder of prefsFile; empty for an empty prefsFile (nothing is kept).
[[nodiscard]] QString WindowLayoutFileBeside(const QString& prefsFile);

// The file this process keeps its window layout in; empty until set, and then nothing is kept.
void SetWindowLayoutFile(const QString& path);
[[nodiscard]] QString WindowLayoutFile();

// The file opened as settings (INI), or null when there is none. Values written reach the file
// when the object goes.
[[nodiscard]] std::unique_ptr<QSettings> OpenWindowLayout();

}  // namespace vt::core
