#pragma once
// The JSON form of a practice record's fields, shared by the loop store and the exchange file
// so that both read and write them alike. Any thread.

#include <QJsonObject>

#include "core/practice_record.h"

namespace vt::core::detail {

// Markers and named loops ("markers", "namedLoops") into and out of an object. Reading leaves
// out entries that are not sound and keeps the markers in the order of their positions.
[[nodiscard]] QJsonObject MarksToJson(const PracticeRecord& record);
void MarksFromJson(const QJsonObject& object, PracticeRecord& record);
// The trainer ("trainer") and the speeds ("speeds"), added to or read from an object.
void SettingsToJson(const PracticeRecord& record, QJsonObject& object);
void SettingsFromJson(const QJsonObject& object, PracticeRecord& record);

}  // namespace vt::core::detail
