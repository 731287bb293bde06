#pragma once
// The texts of the file list's four columns and the clock form of a duration, as the list view
// shows them and sorts by them. Pure functions over an item; any thread.

#include <QChar>
#include <QString>
#include <cstdint>

#include "core/audio_file_item.h"

namespace vt::core {

// Column indices of the list view; an index stays with its column wherever it is dragged.
enum class ListColumn { FileName = 0, Params = 1, Speed = 2, Directory = 3 };
inline constexpr int kListColumnCount = 4;

// Whole seconds (0 or more) as m:ss, h:mm:ss or d:hh:mm:ss: 0:05, 59:59, 1:00:00, 1:01:01:01.
[[nodiscard]] QString SecondsToTimeText(std::int64_t seconds);

// "Mono", "Stereo", "5.1 channels", "7.1 channels", or "<n> channels".
[[nodiscard]] QString ChannelsText(std::uint32_t channels);

// "3:45, 128 kbps, 44100 Hz, Stereo": duration, bit rate in kbps (rounded half to even),
// sample rate, channels.
[[nodiscard]] QString FactsText(const AudioFileItem& item);

// "T: +20%, P(K): -1.5 st, PR: orig": tempo and rate in whole percent (rounded half to even),
// pitch in semitones with one decimal written with decimalSeparator; 0 reads "orig".
[[nodiscard]] QString SpeedText(const AudioFileItem& item, QChar decimalSeparator);

// The text of one column for an item; empty for an index outside 0..3.
[[nodiscard]] QString ColumnText(const AudioFileItem& item, int column, QChar decimalSeparator);

// "File Name", "Params", "Change Speed to", "Directory"; empty outside 0..3.
[[nodiscard]] QString ColumnHeaderText(int column);

}  // namespace vt::core
