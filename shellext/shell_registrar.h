#pragma once
// Installs and removes the per-user context-menu entries of vltext (Dolphin, GNOME Files,
// Nemo) below one data folder. Used by vltext --register, --unregister and --status.

#include <QString>
#include <QStringList>
#include <optional>

#include "core/result.h"

namespace vt::shellext {

class ShellRegistrar {
 public:
  // dataHome: the user's data folder, absolute; vltextPath: the program the entries run.
  ShellRegistrar(QString dataHome, QString vltextPath);

  // Writes every entry anew. Each file is written beside its place and renamed over it, so a
  // file is either the old one or the whole new one; when any cannot be written, none is
  // replaced and the folders this call made are removed again. Each entry records the
  // folders that registering made for it. The reason says what went wrong, for standard error.
  [[nodiscard]] core::Result<void> Register() const;

  // Removes exactly the entry files (missing ones are fine), then those of the folders that
  // registering made which are empty; every other folder stays.
  [[nodiscard]] core::Result<void> Unregister() const;

  // True when every entry file is present.
  [[nodiscard]] bool IsRegistered() const;

  // The absolute paths of the entry files.
  [[nodiscard]] QStringList EntryPaths() const;

 private:
  QString m_dataHome;
  QString m_vltextPath;
};

}  // namespace vt::shellext
