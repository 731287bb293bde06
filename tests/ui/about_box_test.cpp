// The About box and the home pages: what they show and where their links lead.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDesktopServices>
#include <QLabel>
#include <QPushButton>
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
  // URL handlers belong to the whole application and Qt calls the receiver by the slot's name, so
  // Open must remain a slot taking a QUrl. Both schemes are caught, so no test here depends on
  // which one an address uses.
  UrlCatcher() {
    QDesktopServices::setUrlHandler(u"https"_s, this, "Open");
    QDesktopServices::setUrlHandler(u"http"_s, this, "Open");
  }
  // Without this Qt would go on calling a destroyed object.
  ~UrlCatcher() override {
    QDesktopServices::unsetUrlHandler(u"https"_s);
    QDesktopServices::unsetUrlHandler(u"http"_s);
  }
  QList<QUrl> Opened;
 public Q_SLOTS:
  void Open(const QUrl& url) { Opened << url; }
};

// The owner gets an icon of known size, so that the image's 48 by 48 pixels can be checked against
// it.
TEST(AboutBox, ShowsNameVersionMakerIconAndTheMakersAddress) {
  QWidget owner;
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
  // Enter and leave events are sent straight to the label, so the colour change does not depend on
  // where the real pointer is.
  QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), link->mapToGlobal(QPointF(2, 2)));
  QApplication::sendEvent(link, &enter);
  EXPECT_EQ(link->palette().color(QPalette::WindowText), QColor(Qt::red));
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(link, &leave);
  EXPECT_EQ(link->palette().color(QPalette::WindowText), QColor(Qt::blue));

  QTest::mouseClick(link, Qt::LeftButton);
  link->setFocus();
  QTest::keyClick(link, Qt::Key_Space);  // the link also works from the keyboard
  // An assertion, because the lines below index the list: one entry from the click and one from
  // the space key.
  ASSERT_EQ(catcher.Opened.size(), 2);
  EXPECT_EQ(catcher.Opened[0], QUrl(vt::ui::CompanyHomePage()));
  EXPECT_EQ(catcher.Opened[1], QUrl(vt::ui::CompanyHomePage()));
  EXPECT_TRUE(box.isVisible());
}

TEST(AboutBox, OkAndEscapeBothCloseItWithOk) {
  for (const bool escape : {false, true}) {
    vt::ui::TfmAbout box(nullptr);
    // exec blocks in its own event loop, so the key press or click is queued beforehand and runs
    // once that loop is turning.
    QTimer::singleShot(0, [&] {
      ASSERT_EQ(QApplication::activeModalWidget(), &box);
      if (escape) {
        QTest::keyClick(&box, Qt::Key_Escape);
      } else {
        box.findChild<QPushButton*>(u"btOk"_s)->click();
      }
    });
    // QDialog by itself answers Escape with Rejected; this box must report Accepted both ways.
    EXPECT_EQ(box.exec(), QDialog::Accepted) << (escape ? "Esc" : "OK");
  }
}

TEST(HomePages, BothAddressesReachTheBrowser) {
  UrlCatcher catcher;
  vt::ui::OpenHomePage(vt::ui::CompanyHomePage());
  vt::ui::OpenHomePage(vt::ui::ProgramHomePage());
  ASSERT_EQ(catcher.Opened.size(), 2);
  EXPECT_EQ(catcher.Opened[0], QUrl(vt::ui::CompanyHomePage()));
  EXPECT_EQ(catcher.Opened[1], QUrl(vt::ui::ProgramHomePage()));
  // Catches both functions returning the same address, which the two checks above would let
  // through.
  EXPECT_NE(catcher.Opened[0], catcher.Opened[1]);
}

}  // namespace

#include "about_box_test.moc"
