/*
 * Builds the name filters for a file-open dialog: OpenDialogFilters lists the formats, with or
 * without WMA, and passes each pattern through AnyCasePattern, so that names match in upper, lower
 * or mixed case.
 */
#include "ui/open_dialog_filter.h"

#include <QCoreApplication>

namespace vt::ui {

// Each letter that has two cases becomes a bracket set, so "*.mp3" turns into "*.[mM][pP]3";
// digits, dots and wildcards are copied unchanged.
QString AnyCasePattern(const QString& pattern) {
  QString result;
  for (const QChar c : pattern) {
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
  // A format has to stand both in this combined list and in its own entry below; wmaSupported
  // switches the two WMA places together.
  entries.append({QCoreApplication::translate("vt::ui", "All Supported Formats"),
                  wmaSupported ? QStringLiteral("*.mp3;*.ogg;*.wma;*.aac;*.mp4;*.m4a;*.m4b;*.wav")
                               : QStringLiteral("*.mp3;*.ogg;*.aac;*.mp4;*.m4a;*.m4b;*.wav")});
  entries.append({QCoreApplication::translate("vt::ui", "MP3 Audio (*.mp3)"), QStringLiteral("*.mp3")});
  entries.append({QCoreApplication::translate("vt::ui", "Ogg Vorbis (*.ogg)"), QStringLiteral("*.ogg")});
  if (wmaSupported) entries.append({QCoreApplication::translate("vt::ui", "Windows Media Audio (*.wma)"), QStringLiteral("*.wma")});
  entries.append({QCoreApplication::translate("vt::ui", "Advanced Audio Coding (*.aac;*.mp4;*.m4a;*.m4b)"),
                  QStringLiteral("*.aac;*.mp4;*.m4a;*.m4b")});
  entries.append({QCoreApplication::translate("vt::ui", "Waveform Audio (*.wav)"), QStringLiteral("*.wav")});
  // A bare "*" also matches names without a dot, which "*.*" would miss.
  entries.append({QCoreApplication::translate("vt::ui", "All Files (*.*)"), QStringLiteral("*")});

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
