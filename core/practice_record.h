#pragma once
// What the practice tools keep of one file: its A-B loop, its markers, its named loops, the
// tempo trainer's settings and the speeds it was last practised at; and the small exchange file
// that hands a file's markers and named loops to someone else. Value types and pure functions;
// any thread.

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

#include "core/loop_points.h"
#include "core/result.h"
#include "core/speed_values.h"
#include "core/tempo_trainer.h"

namespace vt::core {

struct Marker {
  double Seconds = 0;  // position in the file, >= 0
  QString Name;
  friend bool operator==(const Marker&, const Marker&) = default;
};

// A loop kept under a name ("Solo", "Bridge"), seconds of the file, A < B.
struct NamedLoop {
  QString Name;
  double A = 0;
  double B = 0;
  friend bool operator==(const NamedLoop&, const NamedLoop&) = default;
};

struct PracticeRecord {
  LoopPoints Loop;
  std::vector<Marker> Markers;  // in the order of their positions
  std::vector<NamedLoop> Loops;
  TrainerSettings Trainer;
  std::optional<SpeedValues> Speeds;  // none kept: the file comes in at its own speeds
  [[nodiscard]] bool IsEmpty() const {
    return Loop.IsEmpty() && Markers.empty() && Loops.empty() && Trainer == TrainerSettings{} && !Speeds;
  }
  friend bool operator==(const PracticeRecord&, const PracticeRecord&) = default;
};

// Puts a marker in its place by position; returns its index.
std::size_t InsertMarker(std::vector<Marker>& markers, Marker marker);
// The index of the marker nearest before (after) seconds, more than a hair away; nullopt when
// there is none.
[[nodiscard]] std::optional<std::size_t> PreviousMarker(const std::vector<Marker>& markers, double seconds);
[[nodiscard]] std::optional<std::size_t> NextMarker(const std::vector<Marker>& markers, double seconds);

// The exchange file of an audio file: beside it, its full name and ".practice.json".
[[nodiscard]] QString PracticeExchangePath(const QString& audioPath);
// Markers and named loops as the exchange file holds them.
[[nodiscard]] QByteArray ExportPracticeJson(const PracticeRecord& record);
// Markers and named loops from an exchange file (the other fields stay default); entries that
// are not sound (negative positions, B not after A) are left out. nullopt when the bytes are
// not an exchange file.
[[nodiscard]] std::optional<PracticeRecord> ImportPracticeJson(const QByteArray& bytes);

// The exchange file beside the audio file: written whole (replacing one there), or read;
// nullopt with the reason when it is missing, too large or not an exchange file.
Result<void> WritePracticeExchange(const QString& audioPath, const PracticeRecord& record);
[[nodiscard]] std::optional<PracticeRecord> ReadPracticeExchange(const QString& audioPath);

}  // namespace vt::core
