#pragma once
// The hand-over list file that vltext writes and velotool reads and deletes: the selected
// paths, UTF-16LE after the mark FF FE, each one followed by CR LF. Used on the main thread.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>

namespace vt::shellext {

enum class HandOverStatus {
  Written,     // the file holds every path
  NotCreated,  // no file was made; Path is empty
  NotWritten,  // the file exists but is left empty, so that velotool finds no entries
};

struct HandOverResult {
  HandOverStatus Status = HandOverStatus::NotCreated;
  QString Path;    // absolute path of the list file, when one was made
  QString Reason;  // the system's reason of a failure
};

// The file's content for these paths, in order.
[[nodiscard]] QByteArray HandOverListBytes(const QStringList& paths);

// "VTL" + number in 1 to 4 upper-case hexadecimal digits + ".TMP"; number 1 to 0xFFFF.
[[nodiscard]] QString HandOverListName(std::uint16_t number);

// A path as the list holds it: an absolute one unchanged, a relative one joined to
// currentFolder (absolute), without "." parts and repeated or trailing "/". ".." stays,
// since it may step out of a link to a folder. Bytes, so that any name is kept exactly.
[[nodiscard]] QByteArray AbsoluteHandOverPath(const QByteArray& path, const QByteArray& currentFolder);

// $TMPDIR when it is set and not empty, else /tmp; made absolute.
[[nodiscard]] QString TemporaryFolder();

// Creates a new list file in folder, readable and writable by the user only, and writes the
// paths into it. Names are tried from firstNumber upward (wrapping, 0 skipped); a name that
// exists in any form, a planted link included, is never opened but passed over.
[[nodiscard]] HandOverResult WriteHandOverListFile(const QStringList& paths, const QString& folder,
                                                   std::uint16_t firstNumber);

// The same with a first number picked at random, as the temporary-file naming does.
[[nodiscard]] HandOverResult WriteHandOverListFile(const QStringList& paths, const QString& folder);

}  // namespace vt::shellext
