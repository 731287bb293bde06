// Markers and named loops of a file: markers stay in the order of their positions, the jump to
// the previous or next one passes the one the play head stands on, and the exchange file hands
// them on unchanged while leaving out what is not sound.
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>

#include "core/practice_record.h"

namespace vt::core {
namespace {

// Builds the list through InsertMarker, so the result is in position order whatever order the
// seconds are given in. Each name is the number's own text, so 1.5 is named "1.5".
std::vector<Marker> Markers(std::initializer_list<double> seconds) {
  std::vector<Marker> markers;
  for (double s : seconds) InsertMarker(markers, {s, QString::number(s)});
  return markers;
}

TEST(PracticeMarkersTest, StayInTheOrderOfTheirPositions) {
  std::vector<Marker> markers = Markers({30, 10, 20});
  // The return value is the index the new marker landed on: 15 goes between 10 and 20, hence 1.
  EXPECT_EQ(InsertMarker(markers, {15, QStringLiteral("Bridge")}), 1u);
  std::vector<double> at;
  for (const Marker& m : markers) at.push_back(m.Seconds);
  EXPECT_EQ(at, (std::vector<double>{10, 15, 20, 30}));
  EXPECT_EQ(markers[1].Name, QStringLiteral("Bridge"));
}

TEST(PracticeMarkersTest, JumpToPreviousAndNext) {
  const std::vector<Marker> markers = Markers({10, 20, 30});
  struct Case {
    double From;
    std::optional<std::size_t> Previous;
    std::optional<std::size_t> Next;
  };
  // Previous and Next are indexes into the list 10, 20, 30. A marker a hair away counts as the one
  // stood on and is passed in both directions: from 10.02 the marker at 10 is no previous one, and
  // from 29.99 the marker at 30 is no next one, so previous is 20 at index 1.
  const Case cases[] = {
      {0, std::nullopt, 0},  {5, std::nullopt, 0}, {10, std::nullopt, 1}, {10.02, std::nullopt, 1},
      {15, 0, 1},            {20, 0, 2},           {29.99, 1, std::nullopt}, {31, 2, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PreviousMarker(markers, c.From), c.Previous) << c.From;
    EXPECT_EQ(NextMarker(markers, c.From), c.Next) << c.From;
  }
  EXPECT_EQ(NextMarker({}, 0), std::nullopt);
}

TEST(PracticeExchangeTest, HandsMarkersAndNamedLoopsOnUnchanged) {
  PracticeRecord record;
  record.Markers = Markers({1.5, 62.25});
  record.Markers[0].Name = QStringLiteral("Verse \u00e9");
  record.Loops = {{QStringLiteral("Solo"), 12.5, 20}, {QStringLiteral("Bridge"), 40, 48.75}};
  record.Trainer.On = true;  // not for the student
  record.Speeds = SpeedValues{-20, 1, 0};
  // Trainer and speeds were set away from their defaults above, so finding defaults below shows
  // that the exchange file drops them rather than that they were never there.
  const std::optional<PracticeRecord> back = ImportPracticeJson(ExportPracticeJson(record));
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->Markers, record.Markers);
  EXPECT_EQ(back->Loops, record.Loops);
  EXPECT_EQ(back->Trainer, TrainerSettings{});
  EXPECT_EQ(back->Speeds, std::nullopt);
  // The suffix follows the whole name, extension included, so Song.mp3 and Song.wav get separate
  // exchange files.
  EXPECT_EQ(PracticeExchangePath(QStringLiteral("/m/Song.mp3")), QStringLiteral("/m/Song.mp3.practice.json"));
}

TEST(PracticeExchangeTest, LeavesOutWhatIsNotSound) {
  struct Case {
    const char* Label;
    const char* Json;
    std::optional<std::size_t> Markers;  // nullopt: not an exchange file
    std::size_t Loops = 0;
  };
  // A text that does not parse or lacks the kind is refused as a whole, while an unsound entry in
  // a proper file is dropped alone: of the markers at -1 and 2, one remains. A file with the kind
  // and no lists is a valid, empty record.
  const Case cases[] = {
      {"not json", "{ truncated", std::nullopt},
      {"someone else's", R"({"markers": [{"at": 1, "name": "x"}]})", std::nullopt},
      {"empty", R"({"kind": "velotune-practice"})", 0},
      {"negative marker", R"({"kind": "velotune-practice", "markers": [{"at": -1}, {"at": 2, "name": "ok"}]})", 1},
      {"marker not a number", R"({"kind": "velotune-practice", "markers": [{"at": "3"}]})", 0},
      {"loop backwards", R"({"kind": "velotune-practice", "namedLoops": [{"name": "x", "a": 5, "b": 4}]})", 0, 0},
      {"loop sound", R"({"kind": "velotune-practice", "namedLoops": [{"name": "x", "a": 4, "b": 5}]})", 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Label);
    const std::optional<PracticeRecord> record = ImportPracticeJson(QByteArray(c.Json));
    // A mismatch ends the test here, so past the next line both the record and the expected marker
    // count hold a value.
    ASSERT_EQ(record.has_value(), c.Markers.has_value());
    if (!record) continue;
    EXPECT_EQ(record->Markers.size(), *c.Markers);
    EXPECT_EQ(record->Loops.size(), c.Loops);
  }
}

}  // namespace
}  // namespace vt::core
