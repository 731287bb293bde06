// The About box and the home pages: what they show and where their links lead.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDesktopServices>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBrowser>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include "ui/about_box.h"
#include "ui/home_pages.h"

namespace {

using namespace Qt::StringLiterals;

// Catches what would go to the desktop's browser.
class UrlCatcher : public QObject {
  Q_OBJECT
 public:
  // A handler is found by scheme and its slot by name at run time, so the string "Open" must match
  // the slot below; a renamed slot would still compile. Both schemes are taken, so an address is
  // caught whether it is http or https.
  UrlCatcher() {
    QDesktopServices::setUrlHandler(u"https"_s, this, "Open");
    QDesktopServices::setUrlHandler(u"http"_s, this, "Open");
  }
  // The handlers count for the whole process, not just for one test. A test therefore keeps its
  // catcher alive until the last link it opens has been followed.
  ~UrlCatcher() override {
    QDesktopServices::unsetUrlHandler(u"https"_s);
    QDesktopServices::unsetUrlHandler(u"http"_s);
  }
  // Addresses in the order they were opened, so an index tells which action opened which.
  QList<QUrl> Opened;
 public Q_SLOTS:
  void Open(const QUrl& url) { Opened << url; }
};

TEST(AboutBox, ShowsNameVersionMakerIconAndTheMakersAddress) {
  QWidget owner;
  // The size is compared with the image in the box further down; the fill is needed because a new
  // pixmap starts with undefined content.
  QPixmap icon(48, 48);
  icon.fill(Qt::darkGreen);
  owner.setWindowIcon(QIcon(icon));
  vt::ui::TfmAbout box(&owner);
  EXPECT_EQ(box.windowTitle(), u"About Velotune Pro"_s);
  EXPECT_EQ(box.findChild<QLabel*>(u"laProgramName"_s)->text(), u"Velotune Pro v1.5.0.0"_s);
  EXPECT_TRUE(box.findChild<QLabel*>(u"laCompany"_s)->text().contains(u"Brenvik"_s));
  auto* link = box.findChild<QLabel*>(u"laWebSiteAddress"_s);
  EXPECT_EQ(link->text(), vt::ui::CompanyHomePage());
  EXPECT_EQ(link->cursor().shape(), Qt::PointingHandCursor);
  EXPECT_EQ(link->palette().color(QPalette::WindowText), QColor(Qt::blue));
  auto* image = box.findChild<QLabel*>(u"imgMain"_s);
  EXPECT_EQ(image->size(), QSize(48, 48));
  EXPECT_FALSE(image->pixmap().isNull());
}

TEST(AboutBox, LinkTurnsRedUnderTheMouseAndOpensTheMakersPage) {
  UrlCatcher catcher;
  vt::ui::TfmAbout box(nullptr);
  box.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
  auto* link = box.findChild<QLabel*>(u"laWebSiteAddress"_s);
  // The events are built and sent by hand, so the test does not depend on where the real pointer
  // is. sendEvent delivers at once, and the colour can be read on the next line.
  QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), link->mapToGlobal(QPointF(2, 2)));
  QApplication::sendEvent(link, &enter);
  EXPECT_EQ(link->palette().color(QPalette::WindowText), QColor(Qt::red));
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(link, &leave);
  EXPECT_EQ(link->palette().color(QPalette::WindowText), QColor(Qt::blue));

  QTest::mouseClick(link, Qt::LeftButton);
  link->setFocus();
  QTest::keyClick(link, Qt::Key_Space);  // the link also works from the keyboard
  // Stops here when an address is missing, since the next lines index the list: entry 0 comes from
  // the mouse, entry 1 from the space key.
  ASSERT_EQ(catcher.Opened.size(), 2);
  EXPECT_EQ(catcher.Opened[0], QUrl(vt::ui::CompanyHomePage()));
  EXPECT_EQ(catcher.Opened[1], QUrl(vt::ui::CompanyHomePage()));
  EXPECT_TRUE(box.isVisible());
}

TEST(AboutBox, OkAndEscapeBothCloseItWithOk) {
  for (const bool escape : {false, true}) {
    vt::ui::TfmAbout box(nullptr);
    // exec() blocks until the box closes, so the answer is queued first and runs inside the box's
    // own event loop.
    QTimer::singleShot(0, [&] {
      ASSERT_EQ(QApplication::activeModalWidget(), &box);
      if (escape) {
        QTest::keyClick(&box, Qt::Key_Escape);
      } else {
        box.findChild<QPushButton*>(u"btOk"_s)->click();
      }
    });
    // A plain QDialog gives Rejected on Esc; this box has to give Accepted for both ways out.
    EXPECT_EQ(box.exec(), QDialog::Accepted) << (escape ? "Esc" : "OK");
  }
}

// The licence notice in the box; its button opens the licences: every library with its
// licence, the encoders as programs of their own, and the program's licence in full.
TEST(AboutBox, CarriesTheLicenceNoticeAndOpensTheLicences) {
  vt::ui::TfmAbout box(nullptr);
  const QString notice = box.findChild<QLabel*>(u"laLicence"_s)->text();
  EXPECT_TRUE(notice.contains(u"GPL-3.0-or-later"_s)) << notice.toStdString();
  EXPECT_TRUE(notice.contains(u"NO WARRANTY"_s)) << notice.toStdString();
  auto* button = box.findChild<QPushButton*>(u"btLicences"_s);
  ASSERT_NE(button, nullptr);
  EXPECT_FALSE(button->accessibleName().isEmpty());
  // An ampersand marks the shortcut letter in a caption and must not end up in the name a screen
  // reader speaks.
  EXPECT_FALSE(button->accessibleName().contains(u'&'));

  QString shown;
  QString licence;
  // Queued before the click, because the click returns only once the licences are closed. The
  // texts are copied out while that dialog is still there and compared afterwards.
  QTimer::singleShot(0, [&] {
    auto* licences = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(licences, nullptr);
    EXPECT_EQ(licences->objectName(), u"fmLicences"_s);
    shown = licences->findChild<QTextBrowser*>(u"txLibraries"_s)->toPlainText();
    licence = licences->findChild<QPlainTextEdit*>(u"txProgramLicence"_s)->toPlainText();
    QTest::keyClick(licences, Qt::Key_Escape);
    QTimer::singleShot(0, &box, &QDialog::accept);
  });
  box.show();
  button->click();
  struct Expected {
    const char* name;
    const char* licence;
  };
  // The licence is matched as a part of the cell, so "LGPL" accepts any version of it, while
  // "LGPL-2.1-or-later" must appear in full.
  for (const auto& [name, spdx] : {Expected{"Qt", "LGPL-3.0"}, Expected{"FFmpeg", "LGPL-2.1-or-later"},
                                   Expected{"SoundTouch", "LGPL-2.1"}, Expected{"Rubber Band", "GPL-2.0-or-later"},
                                   Expected{"TagLib", "MPL-1.1"}, Expected{"SDL2", "Zlib"},
                                   Expected{"lame", "LGPL"}, Expected{"oggenc", "GPL-2.0"}, Expected{"faac", "LGPL"}}) {
    SCOPED_TRACE(name);
    // The first occurrence counts as the start of the row, so a library's name must not appear in
    // the text ahead of its own row.
    const qsizetype at = shown.indexOf(QString::fromLatin1(name));
    ASSERT_GE(at, 0) << shown.toStdString();
    // A row's cells come out a line each: name, use, licence.
    const QStringList row = shown.mid(at).split(u'\n').mid(0, 3);
    ASSERT_EQ(row.size(), 3);
    EXPECT_TRUE(row[2].contains(QString::fromLatin1(spdx))) << row.join(u" | ").toStdString();
  }
  EXPECT_TRUE(licence.startsWith(u"                    GNU GENERAL PUBLIC LICENSE"_s)) << licence.left(80).toStdString();
  EXPECT_TRUE(licence.contains(u"Version 3, 29 June 2007"_s));
  // The full licence is well above this many characters, so a heading or an excerpt alone does not
  // pass.
  EXPECT_GT(licence.size(), 30000);
}

TEST(HomePages, BothAddressesReachTheBrowser) {
  UrlCatcher catcher;
  vt::ui::OpenHomePage(vt::ui::CompanyHomePage());
  vt::ui::OpenHomePage(vt::ui::ProgramHomePage());
  ASSERT_EQ(catcher.Opened.size(), 2);
  EXPECT_EQ(catcher.Opened[0], QUrl(vt::ui::CompanyHomePage()));
  EXPECT_EQ(catcher.Opened[1], QUrl(vt::ui::ProgramHomePage()));
  // Without this, two functions that return the same address would pass the checks above.
  EXPECT_NE(catcher.Opened[0], catcher.Opened[1]);
}

}  // namespace

#include "about_box_test.moc"
