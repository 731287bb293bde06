/*
 * Turns a practice record's marks and settings into JSON and back, with a separate pair of
 * functions for each; the A-B loop is not touched here. Writing leaves out what is empty or
 * default, and reading takes a missing key as that same state. Values read are checked one by one:
 * an unsound mark is dropped, an unsound setting falls back to its default. Each reader overwrites
 * its own fields and leaves the rest of the record alone.
 */
#include "core/practice_json.h"

#include <QJsonArray>

#include <cmath>

namespace vt::core::detail {

namespace {

// A missing key reads as an undefined value, which is no double, so absent and wrongly typed
// numbers both end as nullopt.
std::optional<double> Finite(const QJsonValue& value) {
  if (!value.isDouble() || !std::isfinite(value.toDouble())) return std::nullopt;
  return value.toDouble();
}

// A name as it can be shown: one line, not endless.
QString CleanName(const QString& name) { return name.simplified().left(200); }

}  // namespace

QJsonObject MarksToJson(const PracticeRecord& record) {
  QJsonArray markers;
  for (const Marker& m : record.Markers) {
    markers.append(QJsonObject{{QStringLiteral("at"), m.Seconds}, {QStringLiteral("name"), m.Name}});
  }
  QJsonArray loops;
  for (const NamedLoop& l : record.Loops) {
    loops.append(QJsonObject{{QStringLiteral("name"), l.Name}, {QStringLiteral("a"), l.A}, {QStringLiteral("b"), l.B}});
  }
  QJsonObject object;
  if (!markers.isEmpty()) object.insert(QStringLiteral("markers"), markers);
  if (!loops.isEmpty()) object.insert(QStringLiteral("namedLoops"), loops);
  return object;
}

// The old marks go first, so reading replaces them and never merges.
void MarksFromJson(const QJsonObject& object, PracticeRecord& record) {
  record.Markers.clear();
  record.Loops.clear();
  for (const QJsonValue& value : object.value(u"markers").toArray()) {
    const QJsonObject m = value.toObject();
    const std::optional<double> at = Finite(m.value(u"at"));
    if (!at || *at < 0) continue;
    // Inserting by position makes the order in the file irrelevant: entries at 12 and 5 end up as
    // 5, 12.
    InsertMarker(record.Markers, {*at, CleanName(m.value(u"name").toString())});
  }
  for (const QJsonValue& value : object.value(u"namedLoops").toArray()) {
    const QJsonObject l = value.toObject();
    const std::optional<double> a = Finite(l.value(u"a"));
    const std::optional<double> b = Finite(l.value(u"b"));
    // Equal ends are refused too, so a = 10, b = 10 is dropped. Loops that pass keep the order of
    // the file.
    if (!a || !b || *a < 0 || *b <= *a) continue;
    record.Loops.push_back({CleanName(l.value(u"name").toString()), *a, *b});
  }
}

void SettingsToJson(const PracticeRecord& record, QJsonObject& object) {
  if (!(record.Trainer == TrainerSettings{})) {
    const TrainerSettings& t = record.Trainer;
    object.insert(QStringLiteral("trainer"), QJsonObject{{QStringLiteral("on"), t.On},
                                                         {QStringLiteral("start"), t.StartPercent},
                                                         {QStringLiteral("step"), t.StepPercent},
                                                         {QStringLiteral("target"), t.TargetPercent},
                                                         {QStringLiteral("every"), t.EveryPasses},
                                                         {QStringLiteral("repeat"), t.Repeat}});
  }
  if (record.Speeds) {
    object.insert(QStringLiteral("speeds"), QJsonObject{{QStringLiteral("tempo"), record.Speeds->TempoScaling},
                                                        {QStringLiteral("pitch"), record.Speeds->PitchShifting},
                                                        {QStringLiteral("rate"), record.Speeds->PlaybackRate}});
  }
}

void SettingsFromJson(const QJsonObject& object, PracticeRecord& record) {
  const QJsonObject t = object.value(u"trainer").toObject();
  const TrainerSettings defaults;
  TrainerSettings& trainer = record.Trainer;
  trainer = defaults;
  trainer.On = t.value(u"on").toBool(false);
  trainer.StartPercent = Finite(t.value(u"start")).value_or(defaults.StartPercent);
  trainer.StepPercent = Finite(t.value(u"step")).value_or(defaults.StepPercent);
  // Zero and negative steps are finite and pass the check above, so they are caught here.
  if (!(trainer.StepPercent > 0)) trainer.StepPercent = defaults.StepPercent;
  trainer.TargetPercent = Finite(t.value(u"target")).value_or(defaults.TargetPercent);
  // At least one pass: a stored 0 becomes 1. A value that is not a whole number, such as 2.5,
  // gives the default.
  trainer.EveryPasses = std::max(1, t.value(u"every").toInt(defaults.EveryPasses));
  trainer.Repeat = t.value(u"repeat").toBool(false);
  record.Speeds.reset();
  const QJsonObject s = object.value(u"speeds").toObject();
  const std::optional<double> tempo = Finite(s.value(u"tempo"));
  const std::optional<double> pitch = Finite(s.value(u"pitch"));
  const std::optional<double> rate = Finite(s.value(u"rate"));
  // The speeds count only as a set; if one is missing or not a number, none are kept.
  if (tempo && pitch && rate) record.Speeds = SpeedValues{*tempo, *pitch, *rate};
}

}  // namespace vt::core::detail
