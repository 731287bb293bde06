/*
 * Builds the cell and header texts of the file list from an item's fields. ColumnText and
 * ColumnHeaderText turn a column index into a text, and the facts and speed columns are put
 * together from smaller pieces. The wording comes from the message table, so this code works out
 * the numbers, signs and padding that fill its placeholders. Nothing is kept between calls, and
 * the decimal separator is handed in by the caller.
 */
#include "core/list_column_texts.h"

#include <algorithm>

#include "core/file_name_bytes.h"
#include "core/message_table.h"
#include "core/number_text.h"

namespace vt::core {
namespace {

QString TwoDigits(std::int64_t value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); }

// Tempo and rate: "+20%", "-1%", "+0%" for 0.4; "orig" only for exactly 0.
QString PercentPiece(double value) {
  if (value == 0) return Message(MessageId::ListUnchanged);
  const std::int64_t whole = RoundHalfEven(value);
  // QString::number writes a minus but no plus, so the plus is added here. The sign follows the
  // value before rounding: 2.5 gives "+2", while -0.4 rounds to 0 and gives a bare "0".
  const QString number = value > 0 ? QLatin1Char('+') + QString::number(whole) : QString::number(whole);
  return Message(MessageId::ListPercent).arg(number);
}

QString SemitonesPiece(double value, QChar decimalSeparator) {
  if (value == 0) return Message(MessageId::ListUnchanged);
  QString number = QString::number(value, 'f', 1);
  // QString::number writes a point whatever the locale, so with a comma as separator -1.5 becomes
  // "-1,5".
  number.replace(QLatin1Char('.'), decimalSeparator);
  if (value > 0) number.prepend(QLatin1Char('+'));
  return Message(MessageId::ListSemitones).arg(number);
}

}  // namespace

QString SecondsToTimeText(std::int64_t seconds) {
  // Negative durations count as 0. For 90061 the steps give ss "01", m 1501, mm "01" and h 25, so
  // the last line writes 1 day and 01 hour: 1:01:01:01.
  const std::int64_t t = std::max<std::int64_t>(seconds, 0);
  const QString ss = TwoDigits(t % 60);
  const std::int64_t m = t / 60;
  if (m < 60) return QString::number(m) + QLatin1Char(':') + ss;
  const QString mm = TwoDigits(m % 60);
  const std::int64_t h = m / 60;
  if (h < 24) return QString::number(h) + QLatin1Char(':') + mm + QLatin1Char(':') + ss;
  return QString::number(h / 24) + QLatin1Char(':') + TwoDigits(h % 24) + QLatin1Char(':') + mm +
         QLatin1Char(':') + ss;
}

QString ChannelsText(std::uint32_t channels) {
  switch (channels) {
    case 1: return Message(MessageId::ListMono);
    case 2: return Message(MessageId::ListStereo);
    case 6: return Message(MessageId::ListChannels).arg(QStringLiteral("5.1"));
    case 8: return Message(MessageId::ListChannels).arg(QStringLiteral("7.1"));
    default: return Message(MessageId::ListChannels).arg(channels);
  }
}

QString FactsText(const AudioFileItem& item) {
  // Dividing by 1000.0 keeps the fraction for the rounding: 127500 is 127.5 and gives 128, where a
  // whole-number division would give 127.
  const std::int64_t kbps = RoundHalfEven(item.Bitrate / 1000.0);
  return Message(MessageId::ListFacts)
      .arg(SecondsToTimeText(item.Duration), Message(MessageId::ListBitrate).arg(kbps),
           Message(MessageId::ListSampleRate).arg(item.SampleRate), ChannelsText(item.Channels));
}

QString SpeedText(const AudioFileItem& item, QChar decimalSeparator) {
  return Message(MessageId::ListSpeed)
      .arg(PercentPiece(item.TempoScaling), SemitonesPiece(item.PitchShifting, decimalSeparator),
           PercentPiece(item.PlaybackRate));
}

QString ColumnText(const AudioFileItem& item, int column, QChar decimalSeparator) {
  // The enum's underlying type is int, so casting an index outside the columns is well defined; it
  // matches no case and reaches the empty return.
  switch (static_cast<ListColumn>(column)) {
    case ListColumn::FileName: return DisplayFileName(item.FileName);
    case ListColumn::Params: return FactsText(item);
    case ListColumn::Speed: return SpeedText(item, decimalSeparator);
    case ListColumn::Directory: return DisplayFileName(item.FileDir);
  }
  return {};
}

QString ColumnHeaderText(int column) {
  switch (static_cast<ListColumn>(column)) {
    case ListColumn::FileName: return Message(MessageId::ListHeaderFileName);
    case ListColumn::Params: return Message(MessageId::ListHeaderParams);
    case ListColumn::Speed: return Message(MessageId::ListHeaderSpeed);
    case ListColumn::Directory: return Message(MessageId::ListHeaderDirectory);
  }
  return {};
}

}  // namespace vt::core
