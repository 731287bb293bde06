/*
 * Keeps practice records in a JSON array, finds them again by audio file, and has an INI switch
 * that turns this on or off. Find and Remember are thin layers over FindRecord and RememberRecord,
 * which turn the path into a FileKey, load the array with ReadLoops and then search it or rebuild
 * it. The array is not held between calls; the object holds the two paths, the capacity and
 * m_enabled. The constructor reads the switch once, SetEnabled changes it, and the record methods
 * do nothing while it is off.
 */
#include "core/loop_store.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <utility>

#include "core/file_name_bytes.h"
#include "core/file_path.h"
#include "core/file_system.h"
#include "core/ini_file.h"
#include "core/practice_json.h"
#include "core/preferences.h"

namespace vt::core {

namespace {

const QString kFolder = QStringLiteral("/Brenvik/Velotune Pro");
const QString kSection = QStringLiteral("Practice");
const QString kRememberKey = QStringLiteral("RememberLoops");
// Far above what a thousand loops take; a larger file is not ours.
constexpr qint64 kMaximumStoreBytes = 16 * 1024 * 1024;

// What identifies a file's loop: its path as bytes (lossless for names that are not UTF-8,
// percent-encoded so the JSON stays plain text), and the file as it was.
struct FileKey {
  QString Path;
  QString Size;
  QString Modified;  // as text: nanoseconds do not fit a JSON number exactly
};

// Gives nothing for a folder or a missing file, so callers treat such a path as having no record.
// When the canonical path comes out empty, the path is used as the caller spelt it.
std::optional<FileKey> KeyOf(const QString& audioPath) {
  const PathInfo info = StatPath(audioPath);
  if (!info.IsRegularFile) return std::nullopt;
  QString path = CanonicalPath(audioPath);
  if (path.isEmpty()) path = audioPath;
  return FileKey{QString::fromLatin1(EncodeFileName(path).toPercentEncoding("/")), QString::number(info.Size),
                 QString::number(info.ModifiedNs)};
}

// Compares text with text: a member that is missing or is a JSON number reads as an empty text and
// so does not match a size or time.
bool Matches(const QJsonObject& entry, const FileKey& key) {
  return entry.value(u"path").toString() == key.Path && entry.value(u"size").toString() == key.Size &&
         entry.value(u"modified").toString() == key.Modified;
}

// The lower bound is -1 because that is how an unset point is stored; a missing member is not a
// number and fails.
bool IsPoint(const QJsonValue& value) {
  return value.isDouble() && std::isfinite(value.toDouble()) && value.toDouble() >= -1;
}

enum class StoreState { Missing, Read, Unreadable };

// Fills loops on Read and leaves it alone otherwise. An empty file or a bare [] counts as
// Unreadable, while {"loops": []} is Read.
StoreState ReadLoops(const QString& path, QJsonArray& loops) {
  if (!StatPath(path).Exists) return StoreState::Missing;
  QByteArray bytes;
  if (!ReadWholeFile(path, kMaximumStoreBytes, bytes)) return StoreState::Unreadable;
  const QJsonDocument document = QJsonDocument::fromJson(bytes);
  if (!document.isObject() || !document.object().value(u"loops").isArray()) return StoreState::Unreadable;
  loops = document.object().value(u"loops").toArray();
  return StoreState::Read;
}

std::optional<IniFile> ReadSwitch(const QString& path) {
  QByteArray bytes;
  if (!ReadWholeFile(path, kMaximumStoreBytes, bytes)) return std::nullopt;
  return IniFile::FromBytes(bytes);
}

// Both values go in with one arg call, so a %2 inside a file name is not taken for a place marker.
QString Reason(const QString& path, const QString& why) {
  return QStringLiteral("%1: %2").arg(DisplayFileName(path), why);
}

}  // namespace

LoopStorePaths LoopStorePaths::ForUser() {
  const std::optional<QString> data = UserDataHome();
  const std::optional<QString> config = UserConfigHome();
  if (!data || !config) return {};
  return {*data + kFolder + QStringLiteral("/Loops.json"), *config + kFolder + QStringLiteral("/Practice.ini")};
}

LoopStore::LoopStore(LoopStorePaths paths, int capacity) : m_paths(std::move(paths)), m_capacity(capacity) {
  if (m_paths.Switch.isEmpty()) return;
  if (const auto ini = ReadSwitch(m_paths.Switch)) {
    // Just the exact value 0 switches the store off; a missing section or key, or a text such as
    // "no", leaves it on.
    m_enabled = ini->Value(kSection, kRememberKey).value_or(QStringLiteral("1")) != QStringLiteral("0");
  }
}

Result<void> LoopStore::SetEnabled(bool on) {
  m_enabled = on;
  if (m_paths.Switch.isEmpty()) return {};
  // Editing what is there keeps the other lines of the file. From an empty start SetValue adds the
  // [Practice] header and then the RememberLoops line.
  IniFile ini = ReadSwitch(m_paths.Switch).value_or(IniFile::FromBytes({}));
  ini.SetValue(kSection, kRememberKey, on ? QStringLiteral("1") : QStringLiteral("0"));
  int folderError = 0;
  if (!MakePath(FolderOfPath(m_paths.Switch), &folderError)) {
    return Failure{Reason(m_paths.Switch, SystemErrorText(folderError))};
  }
  if (const Result<void> written = WriteFileReplacing(m_paths.Switch, ini.ToBytes()); !written) {
    return Failure{Reason(m_paths.Switch, written.Reason())};
  }
  return {};
}

std::optional<LoopPoints> LoopStore::Find(const QString& audioPath) const {
  const std::optional<PracticeRecord> record = FindRecord(audioPath);
  if (!record || record->Loop.IsEmpty()) return std::nullopt;
  return record->Loop;
}

Result<void> LoopStore::Remember(const QString& audioPath, const LoopPoints& loop) {
  // Starting from the stored record is what keeps the markers and settings, since RememberRecord
  // replaces the whole entry.
  PracticeRecord record = FindRecord(audioPath).value_or(PracticeRecord{});
  record.Loop = loop;
  return RememberRecord(audioPath, record);
}

std::optional<PracticeRecord> LoopStore::FindRecord(const QString& audioPath) const {
  if (!m_enabled || m_paths.Loops.isEmpty()) return std::nullopt;
  const std::optional<FileKey> key = KeyOf(audioPath);
  QJsonArray loops;
  if (!key || ReadLoops(m_paths.Loops, loops) != StoreState::Read) return std::nullopt;
  for (const QJsonValue& value : std::as_const(loops)) {
    const QJsonObject entry = value.toObject();
    if (!Matches(entry, *key)) continue;
    PracticeRecord record;
    // Entries of earlier versions hold the loop only; a damaged loop leaves the rest usable.
    if (IsPoint(entry.value(u"a")) && IsPoint(entry.value(u"b"))) {
      record.Loop = {entry.value(u"a").toDouble(), entry.value(u"b").toDouble(), entry.value(u"on").toBool()};
      // A loop stored with a = 10, b = 5 and on = true comes back with On false, because B must
      // lie after A.
      record.Loop.On = record.Loop.On && record.Loop.IsComplete();
    }
    detail::MarksFromJson(entry, record);
    detail::SettingsFromJson(entry, record);
    if (record.IsEmpty()) return std::nullopt;
    return record;
  }
  return std::nullopt;
}

Result<void> LoopStore::RememberRecord(const QString& audioPath, const PracticeRecord& record) {
  if (!m_enabled || m_paths.Loops.isEmpty()) return {};
  const std::optional<FileKey> key = KeyOf(audioPath);
  if (!key) return {};
  QJsonArray loops;
  if (ReadLoops(m_paths.Loops, loops) == StoreState::Unreadable) {
    // Someone else's file, or ours damaged: keep it for a look rather than write over it.
    const QString aside = m_paths.Loops + QStringLiteral(".unreadable");
    (void)RemoveFile(aside);
    // The rename refuses to replace a file, hence the removal of an earlier one first. ReadLoops
    // left loops empty, so the new store starts with this record alone.
    if (!RenameWithoutReplacing(m_paths.Loops, aside)) {
      return Failure{Reason(m_paths.Loops, QCoreApplication::translate("vt::core", "cannot be read nor moved aside"))};
    }
  }
  // The newest first; every older entry of the path goes (one for the file as it was before a
  // change is of no use any more), and the oldest beyond the capacity.
  QJsonArray kept;
  // An empty record adds no entry, while the loop below still drops the old one: that is how a
  // file is forgotten.
  if (!record.IsEmpty()) {
    QJsonObject entry = detail::MarksToJson(record);
    detail::SettingsToJson(record, entry);
    entry.insert(QStringLiteral("path"), key->Path);
    entry.insert(QStringLiteral("size"), key->Size);
    entry.insert(QStringLiteral("modified"), key->Modified);
    entry.insert(QStringLiteral("a"), record.Loop.A);
    entry.insert(QStringLiteral("b"), record.Loop.B);
    entry.insert(QStringLiteral("on"), record.Loop.On);
    entry.insert(QStringLiteral("set"), QDateTime::currentDateTimeUtc().toString(Qt::ISODate));
    kept.append(entry);
  }
  for (const QJsonValue& value : std::as_const(loops)) {
    // With a capacity of 1000 and 1000 other files stored, the new entry takes one place, 999
    // older ones follow and the last is dropped.
    if (kept.size() >= m_capacity) break;
    if (!value.isObject() || value.toObject().value(u"path").toString() == key->Path) continue;
    kept.append(value);
  }
  int folderError = 0;
  if (!MakePath(FolderOfPath(m_paths.Loops), &folderError)) {
    return Failure{Reason(m_paths.Loops, SystemErrorText(folderError))};
  }
  const QByteArray bytes = QJsonDocument(QJsonObject{{QStringLiteral("loops"), kept}}).toJson(QJsonDocument::Indented);
  if (const Result<void> written = WriteFileReplacing(m_paths.Loops, bytes); !written) {
    return Failure{Reason(m_paths.Loops, written.Reason())};
  }
  return {};
}

}  // namespace vt::core
