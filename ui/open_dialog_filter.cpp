/*
 * Builds the filter strings for a file dialog. The patterns of each entry are split at the
 * semicolons, rewritten letter by letter to accept both cases, and joined with spaces inside a
 * last pair of brackets, which is where Qt looks for them.
 */
#include "ui/open_dialog_filter.h"

namespace vt::ui {

QString AnyCasePattern(const QString& pattern) {
  QString result;
  for (const QChar c : pattern) {
    // Only characters with two different cases become a pair, so the star, the dot and digits pass
    // through and "*.m4a" turns into "*.[mM]4[aA]".
    if (c.isLetter() && c.toLower() != c.toUpper()) {
      result += QLatin1Char('[') + c.toLower() + c.toUpper() + QLatin1Char(']');
    } else {
      result += c;
    }
  }
  return result;
}

QStringList OpenDialogFilters(bool wmaSupported) {
  struct Entry {
    QString Description;
    QString Patterns;  // ";"-separated, as the description names them
  };
  QList<Entry> entries;
  entries.append({QStringLiteral("All Supported Formats"),
                  wmaSupported ? QStringLiteral("*.mp3;*.ogg;*.wma;*.aac;*.mp4;*.m4a;*.m4b;*.wav")
                               : QStringLiteral("*.mp3;*.ogg;*.aac;*.mp4;*.m4a;*.m4b;*.wav")});
  entries.append({QStringLiteral("MP3 Audio (*.mp3)"), QStringLiteral("*.mp3")});
  entries.append({QStringLiteral("Ogg Vorbis (*.ogg)"), QStringLiteral("*.ogg")});
  if (wmaSupported) entries.append({QStringLiteral("Windows Media Audio (*.wma)"), QStringLiteral("*.wma")});
  entries.append({QStringLiteral("Advanced Audio Coding (*.aac;*.mp4;*.m4a;*.m4b)"),
                  QStringLiteral("*.aac;*.mp4;*.m4a;*.m4b")});
  entries.append({QStringLiteral("Waveform Audio (*.wav)"), QStringLiteral("*.wav")});
  // The pattern is a lone star although the text says *.*, because *.* would leave out names
  // without a dot.
  entries.append({QStringLiteral("All Files (*.*)"), QStringLiteral("*")});

  QStringList filters;
  for (const Entry& entry : entries) {
    QStringList patterns;
    for (const QString& pattern : entry.Patterns.split(QLatin1Char(';'))) patterns.append(AnyCasePattern(pattern));
    // The dialog shows only the description (HideNameFilterDetails hides the last brackets).
    filters.append(entry.Description + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')'));
  }
  return filters;
}

}  // namespace vt::ui
