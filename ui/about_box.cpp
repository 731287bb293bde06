/*
 * Builds the modal About box and runs it until the user closes it. The constructor makes the
 * widgets as children of the dialog, connects the link and the buttons to the handlers below, and
 * stacks a header, a body and a button row with a line between each. The link's handlers recolour
 * it under the mouse and open the home page, while the licences button opens a second modal dialog
 * over this one.
 */
#include "ui/about_box.h"

#include <QCoreApplication>

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/message_table.h"
#include "ui/home_pages.h"
#include "ui/licences_dialog.h"
#include "ui/link_label.h"
#include "ui/widget_texts.h"

namespace vt::ui {

namespace {

// One side of the square icon, used for the label and the pixmap so that the two agree.
constexpr int kIconSize = 48;

QFrame* NewLine(const QString& name, QWidget* parent) {
  auto* line = new QFrame(parent);
  line->setObjectName(name);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  return line;
}

// The program's icon: the desktop theme's, else the one the window carries.
QIcon ProgramIcon(const QWidget* owner) {
  // Without an owner there is no window to ask, so the application's own icon is the fallback.
  const QIcon fallback = owner ? owner->windowIcon() : QApplication::windowIcon();
  return QIcon::fromTheme(QStringLiteral("velotune-pro"), fallback);
}

}  // namespace

TfmAbout::TfmAbout(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("fmAbout"));
  setWindowTitle(QCoreApplication::translate("vt::ui", "About Velotune Pro"));
  setModal(true);
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);

  imgMain = new QLabel(this);
  imgMain->setObjectName(QStringLiteral("imgMain"));
  imgMain->setFixedSize(kIconSize, kIconSize);
  imgMain->setPixmap(ProgramIcon(owner).pixmap(kIconSize, kIconSize));
  imgMain->setAccessibleName(QStringLiteral("Velotune Pro"));

  // VT_VERSION_TEXT has to be a string literal, since it is joined to the text before it at
  // compile time.
  laProgramName = new QLabel(QStringLiteral("Velotune Pro v" VT_VERSION_TEXT), this);
  laProgramName->setObjectName(QStringLiteral("laProgramName"));
  QFont big = laProgramName->font();
  big.setBold(true);
  // Scaled from the desktop's font, so a 10 pt font gives a 12.5 pt heading.
  big.setPointSizeF(big.pointSizeF() * 1.25);
  laProgramName->setFont(big);

  laCompany = new QLabel(QCoreApplication::translate("vt::ui", "by Brenvik Software"), this);
  laCompany->setObjectName(QStringLiteral("laCompany"));

  laWebSiteAddress = new LinkLabel(CompanyHomePage(), this);
  laWebSiteAddress->setObjectName(QStringLiteral("laWebSiteAddress"));
  // Called by hand to set the resting colour, since no mouse has left the label yet.
  laWebSiteAddressMouseLeave();
  connect(laWebSiteAddress, &LinkLabel::Clicked, this, &TfmAbout::laWebSiteAddressClick);
  connect(laWebSiteAddress, &LinkLabel::MouseEntered, this, &TfmAbout::laWebSiteAddressMouseEnter);
  connect(laWebSiteAddress, &LinkLabel::MouseLeft, this, &TfmAbout::laWebSiteAddressMouseLeave);

  bevTop = NewLine(QStringLiteral("bevTop"), this);
  bevBottom = NewLine(QStringLiteral("bevBottom"), this);

  // As the GPL asks of a program that talks to its user: the notice, and the way to the text.
  laLicence = new QLabel(core::Message(core::MessageId::AboutLicenceNotice), this);
  laLicence->setObjectName(QStringLiteral("laLicence"));
  laLicence->setWordWrap(true);
  // Wraps at a width of its own instead of widening the box to one long line.
  laLicence->setFixedWidth(laLicence->fontMetrics().averageCharWidth() * 52);
  btLicences = new QPushButton(core::Message(core::MessageId::AboutLicencesButton), this);
  btLicences->setObjectName(QStringLiteral("btLicences"));
  btLicences->setAccessibleName(PlainCaption(btLicences->text()));
  connect(btLicences, &QPushButton::clicked, this, &TfmAbout::btLicencesClick);

  btOk = new QPushButton(QCoreApplication::translate("vt::ui", "OK"), this);
  btOk->setObjectName(QStringLiteral("btOk"));
  btOk->setDefault(true);
  connect(btOk, &QPushButton::clicked, this, &QDialog::accept);

  auto* header = new QHBoxLayout;
  header->addWidget(imgMain, 0, Qt::AlignTop);
  header->addSpacing(8);
  header->addWidget(laProgramName, 1, Qt::AlignVCenter);
  auto* body = new QVBoxLayout;
  body->addWidget(laCompany);
  body->addWidget(laWebSiteAddress);
  body->addSpacing(8);
  body->addWidget(laLicence);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(btLicences);
  buttons->addStretch();
  buttons->addWidget(btOk);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(header);
  layout->addWidget(bevTop);
  layout->addLayout(body);
  layout->addSpacing(8);
  layout->addWidget(bevBottom);
  layout->addLayout(buttons);
  // The dialog keeps to the size its layout asks for, so it follows font and translation and
  // cannot be resized by the user.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  // btLicences was made earlier and comes before OK in the tab order, so the focus is set by hand.
  btOk->setFocus();
}

// QDialog sends Esc and the close button here. Their result is Accepted as well, so exec() does
// not tell the ways of closing apart.
void TfmAbout::reject() { accept(); }

void TfmAbout::laWebSiteAddressClick() { OpenHomePage(CompanyHomePage()); }
void TfmAbout::laWebSiteAddressMouseEnter() { laWebSiteAddress->SetTextColor(Qt::red); }
void TfmAbout::laWebSiteAddressMouseLeave() { laWebSiteAddress->SetTextColor(Qt::blue); }

void TfmAbout::btLicencesClick() {
  // Lives on the stack: exec() returns only when the dialog is closed.
  TfmLicences licences(this);
  licences.exec();
}

void ShowAboutBox(QWidget* owner) {
  TfmAbout box(owner);
  box.exec();
}

}  // namespace vt::ui
