#pragma once
// The loops of files kept from one run of the window to the next, with the rest of what the
// practice tools keep of a file (markers, named loops, trainer, speeds): a small JSON file in
// the user's data folder, each file's entry keyed by its path, size and modification time, so
// that a file changed since gets nothing stale; and a switch in its own file in the user's
// configuration folder that turns the store off. The program's preferences file is not used.
// Every call reads or writes the files at once, so two running windows do not undo each
// other's loops. The most recently set loops are kept, up to a capacity.
// One thread at a time (the GUI thread in the window).

#include <QString>

#include <optional>

#include "core/loop_points.h"
#include "core/practice_record.h"
#include "core/result.h"

namespace vt::core {

struct LoopStorePaths {
  QString Loops;   // the JSON file of loops
  QString Switch;  // the INI file that holds whether the store is on
  // Under the user's data and configuration folders ("Brenvik/Velotune Pro/..."); empty paths
  // (a store that keeps nothing) when the user has no home.
  [[nodiscard]] static LoopStorePaths ForUser();
};

class LoopStore {
 public:
  static constexpr int kDefaultCapacity = 1000;

  explicit LoopStore(LoopStorePaths paths, int capacity = kDefaultCapacity);

  // On unless the switch file says otherwise; read when the store is made.
  [[nodiscard]] bool IsEnabled() const { return m_enabled; }
  // Turns the store on or off and writes the switch. Loops kept before stay in their file
  // while the store is off and come back when it is turned on again. Fails with the reason
  // when the switch cannot be written (the setting then holds for this run only).
  Result<void> SetEnabled(bool on);

  // The loop kept for the file as it is now; nullopt while the store is off, when none is
  // kept, or when the file's size or modification time differ from when it was kept.
  [[nodiscard]] std::optional<LoopPoints> Find(const QString& audioPath) const;
  // Keeps the file's loop (a loop with neither point set forgets it). Nothing while the store
  // is off, or for a file that cannot be read. A store file that is not ours to read is moved
  // aside (".unreadable") rather than written over. Fails with the reason on a write failure.
  // Keeps the loop alone; the rest of the file's record stays as it was.
  Result<void> Remember(const QString& audioPath, const LoopPoints& loop);

  // Everything kept for the file as it is now; the same rules as Find().
  [[nodiscard]] std::optional<PracticeRecord> FindRecord(const QString& audioPath) const;
  // Keeps the file's whole record (an empty one forgets the file); the same rules as Remember().
  Result<void> RememberRecord(const QString& audioPath, const PracticeRecord& record);

 private:
  LoopStorePaths m_paths;
  int m_capacity;
  bool m_enabled = true;
};

}  // namespace vt::core
