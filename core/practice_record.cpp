/*
 * Keeps markers sorted by position, finds the neighbours of a position among them, and moves marks
 * through the exchange file beside the audio file. Export and import work on bytes alone, and the
 * write and read functions add the path and file access around them.
 */
#include "core/practice_record.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>

#include "core/file_system.h"
#include "core/practice_json.h"

namespace vt::core {

namespace {
// Two markers closer than this are at one place: a jump goes past the one it stands on.
constexpr double kSamePlace = 0.05;
const QString kExchangeKind = QStringLiteral("velotune-practice");
// Far more than a file's markers take; a larger file is not one.
constexpr qint64 kMaximumExchangeBytes = 4 * 1024 * 1024;
}  // namespace

// Requires a list already sorted. A marker at an occupied position goes after those there: adding
// 10 to 5, 10 returns index 2.
std::size_t InsertMarker(std::vector<Marker>& markers, Marker marker) {
  const auto at = std::upper_bound(markers.begin(), markers.end(), marker.Seconds,
                                   [](double s, const Marker& m) { return s < m.Seconds; });
  return std::size_t(markers.insert(at, std::move(marker)) - markers.begin());
}

std::optional<std::size_t> PreviousMarker(const std::vector<Marker>& markers, double seconds) {
  // The index is tested before it is decremented, so the unsigned count stops at 0 and an empty
  // list is never entered. From 10.03 a marker at 10 is passed over, since 10 is not below 9.98.
  for (std::size_t i = markers.size(); i-- > 0;) {
    if (markers[i].Seconds < seconds - kSamePlace) return i;
  }
  return std::nullopt;
}

std::optional<std::size_t> NextMarker(const std::vector<Marker>& markers, double seconds) {
  for (std::size_t i = 0; i < markers.size(); ++i) {
    if (markers[i].Seconds > seconds + kSamePlace) return i;
  }
  return std::nullopt;
}

QString PracticeExchangePath(const QString& audioPath) { return audioPath + QStringLiteral(".practice.json"); }

QByteArray ExportPracticeJson(const PracticeRecord& record) {
  // Only the marks go in; the A-B loop, trainer and speeds stay out.
  QJsonObject root = detail::MarksToJson(record);
  root.insert(QStringLiteral("kind"), kExchangeKind);
  root.insert(QStringLiteral("version"), 1);
  return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

std::optional<PracticeRecord> ImportPracticeJson(const QByteArray& bytes) {
  const QJsonDocument document = QJsonDocument::fromJson(bytes);
  // Bytes that do not parse give a null document, which is no object, so they fail here as well.
  if (!document.isObject() || document.object().value(u"kind").toString() != kExchangeKind) return std::nullopt;
  PracticeRecord record;
  detail::MarksFromJson(document.object(), record);
  return record;
}

Result<void> WritePracticeExchange(const QString& audioPath, const PracticeRecord& record) {
  return WriteFileReplacing(PracticeExchangePath(audioPath), ExportPracticeJson(record));
}

std::optional<PracticeRecord> ReadPracticeExchange(const QString& audioPath) {
  QByteArray bytes;
  if (!ReadWholeFile(PracticeExchangePath(audioPath), kMaximumExchangeBytes, bytes)) return std::nullopt;
  return ImportPracticeJson(bytes);
}

}  // namespace vt::core
