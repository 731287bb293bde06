/*
 * Builds a modal window with two tabs, one for the parts the program uses and one for its own
 * licence. LinkedLibraries and StartedPrograms supply fixed lists, which Table turns into HTML for
 * the first tab, while ProgramLicenceText reads the embedded licence for the second. The
 * constructor does all the work, and the widgets belong to the dialog through their parents.
 */
#include "ui/licences_dialog.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTextBrowser>
#include <QVBoxLayout>

#include "ui/widget_texts.h"

namespace vt::ui {
namespace {

using core::Message;
using core::MessageId;

// Makes one row per part, and a table without rows for an empty list. The texts are escaped, so
// that a character such as & or < shows as itself. The three-argument arg fills all places in one
// pass, so a %2 inside a name would not be replaced in turn.
QString Table(const std::vector<LicencedPart>& parts) {
  QString rows;
  for (const LicencedPart& part : parts) {
    rows += QStringLiteral("<tr><td><b>%1</b></td><td>%2</td><td>%3</td></tr>")
                .arg(QString::fromUtf8(part.Name).toHtmlEscaped(), Message(part.Use).toHtmlEscaped(),
                     QString::fromLatin1(part.Licence).toHtmlEscaped());
  }
  return QStringLiteral("<table cellspacing=\"0\" cellpadding=\"3\">") + rows + QStringLiteral("</table>");
}

}  // namespace

const std::vector<LicencedPart>& LinkedLibraries() {
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid. The entries hold message ids, not texts: Table looks up the wording whenever a window
  // is built.
  static const std::vector<LicencedPart> parts{
      {"Qt 6", MessageId::LibraryUseQt, "LGPL-3.0-only"},
      {"FFmpeg (libavformat, libavcodec, libavutil, libswresample)", MessageId::LibraryUseFfmpeg,
       "LGPL-2.1-or-later"},
      {"SoundTouch", MessageId::LibraryUseSoundTouch, "LGPL-2.1-or-later"},
      {"Rubber Band Library", MessageId::LibraryUseRubberBand, "GPL-2.0-or-later"},
      {"TagLib", MessageId::LibraryUseTagLib, "LGPL-2.1-only OR MPL-1.1"},
      {"SDL2", MessageId::LibraryUseSdl, "Zlib"},
  };
  return parts;
}

const std::vector<LicencedPart>& StartedPrograms() {
  static const std::vector<LicencedPart> parts{
      {"LAME (lame)", MessageId::ProgramUseLame, "LGPL-2.0-or-later"},
      {"vorbis-tools (oggenc)", MessageId::ProgramUseOggEnc, "GPL-2.0-only"},
      {"FAAC (faac)", MessageId::ProgramUseFaac, "LGPL-2.1-or-later AND GPL-2.0-or-later"},
  };
  return parts;
}

QString ProgramLicenceText() {
  QFile file(QStringLiteral(":/licences/LICENSE"));
  // A resource that cannot be opened gives an empty string, and the licence tab is then blank.
  return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

TfmLicences::TfmLicences(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("fmLicences"));
  setWindowTitle(Message(MessageId::LicencesTitle));
  setModal(true);
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);

  auto* pcLicences = new QTabWidget(this);
  pcLicences->setObjectName(QStringLiteral("pcLicences"));
  pcLicences->setAccessibleName(Message(MessageId::LicencesTitle));

  auto* txLibraries = new QTextBrowser(pcLicences);
  txLibraries->setObjectName(QStringLiteral("txLibraries"));
  txLibraries->setAccessibleName(Message(MessageId::LicencesLibrariesTab));
  txLibraries->setHtml(QStringLiteral("<p>") + Message(MessageId::LicencesLibrariesIntro).toHtmlEscaped() +
                       QStringLiteral("</p>") + Table(LinkedLibraries()) + QStringLiteral("<p>") +
                       Message(MessageId::LicencesProgramsIntro).toHtmlEscaped() + QStringLiteral("</p>") +
                       Table(StartedPrograms()));
  pcLicences->addTab(txLibraries, Message(MessageId::LicencesLibrariesTab));

  auto* txProgramLicence = new QPlainTextEdit(ProgramLicenceText(), pcLicences);
  txProgramLicence->setObjectName(QStringLiteral("txProgramLicence"));
  txProgramLicence->setAccessibleName(Message(MessageId::LicencesProgramTab));
  txProgramLicence->setReadOnly(true);
  txProgramLicence->setLineWrapMode(QPlainTextEdit::NoWrap);
  // Set before the size is worked out at the end, which measures this font.
  txProgramLicence->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  pcLicences->addTab(txProgramLicence, Message(MessageId::LicencesProgramTab));

  auto* buttons = new QDialogButtonBox(this);
  QPushButton* btClose = buttons->addButton(Message(MessageId::LicencesClose), QDialogButtonBox::RejectRole);
  btClose->setObjectName(QStringLiteral("btClose"));
  btClose->setAccessibleName(PlainCaption(Message(MessageId::LicencesClose)));
  btClose->setDefault(true);
  // The button's reject role turns a click into rejected, so Close ends the dialog the same way as
  // Escape.
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(pcLicences, 1);
  layout->addWidget(buttons);
  // Wide enough for the licence's 80 columns.
  const QFontMetrics fixed(txProgramLicence->font());
  // Four columns more than the licence needs: with characters 8 pixels wide the window becomes 84
  // * 8 + 48 = 720 pixels wide.
  resize(fixed.horizontalAdvance(QString(84, u'x')) + 48, 520);
}

}  // namespace vt::ui
