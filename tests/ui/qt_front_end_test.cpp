/*
 * Runs QtFrontEnd against real Qt message boxes and Qt's URL dispatch. A message box blocks its
 * caller, so a timer queued beforehand reads and closes it from within the box's own event loop.
 * For folders, a catcher registered for file URLs takes the place of the desktop and keeps what it
 * is sent. Both tests run over tables of cases whose labels name the instances. The moc include at
 * the end is needed because a Q_OBJECT class is defined in this source file.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDesktopServices>
#include <QUrl>
#include <QMessageBox>
#include <QTimer>

#include "core/file_name_bytes.h"
#include "tests/support/test_label.h"
#include "ui/qt_front_end.h"

namespace {

using namespace Qt::StringLiterals;

// Copies taken while the box is open, as it cannot be read after ShowMessage returns. NoIcon is
// expected by no case, so a box that was never found fails the checks.
struct SeenBox {
  QString Title;
  QString Text;
  QMessageBox::Icon Icon = QMessageBox::NoIcon;
  QWidget* Parent = nullptr;
};


struct KindCase {
  const char* label;
  vt::core::MessageKind Kind;
  const char16_t* Title;
  QMessageBox::Icon Icon;
};
// The labels become part of the test names, so they must be unique and hold only letters, digits
// and underscores.
class QtFrontEndTest : public testing::TestWithParam<KindCase> {};

TEST_P(QtFrontEndTest, ShowsTitleIconAndTextWithAndWithoutOwner) {
  QWidget owner;
  // The cast gives both entries the type QWidget*, without which the list's type could not be
  // deduced.
  for (QWidget* parent : {static_cast<QWidget*>(nullptr), &owner}) {
    vt::ui::QtFrontEnd frontEnd(parent);
    SeenBox seen;
    // Must be queued before ShowMessage, which returns only once accept() has closed the box.
    QTimer::singleShot(0, [&seen] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      ASSERT_NE(box, nullptr);
      seen = {box->windowTitle(), box->text(), box->icon(), box->parentWidget()};
      box->accept();
    });
    frontEnd.ShowMessage(GetParam().Kind, u"Invalid command line parameter: -x"_s);
    EXPECT_EQ(seen.Title, QString::fromUtf16(GetParam().Title));
    EXPECT_EQ(seen.Icon, GetParam().Icon);
    EXPECT_EQ(seen.Text, u"Invalid command line parameter: -x"_s);
    EXPECT_EQ(seen.Parent, parent);
  }
}
INSTANTIATE_TEST_SUITE_P(
    Kinds, QtFrontEndTest,
    testing::Values(KindCase{"error", vt::core::MessageKind::Error, u"Error", QMessageBox::Critical},
                    KindCase{"warning", vt::core::MessageKind::Warning, u"Warning", QMessageBox::Warning},
                    KindCase{"information", vt::core::MessageKind::Information, u"Information",
                             QMessageBox::Information}),
    [](const testing::TestParamInfo<KindCase>& param) { return std::string(param.param.label); });

// The destination opened at the end reaches the desktop as a URL of the folder's own bytes.
class UrlCatcher : public QObject {
  Q_OBJECT
 public:
  QList<QByteArray> Opened;
 public Q_SLOTS:
  // Called by its name through setUrlHandler, so it must stay a slot taking a QUrl. The encoded
  // form keeps a byte such as E9 visible as %E9.
  void Open(const QUrl& url) { Opened.append(url.toEncoded()); }
};

struct OpenFolderCase {
  const char* label;
  QByteArray folder;
  QByteArray url;
};
// GoogleTest finds this by argument lookup and prints the label in place of the raw bytes.
void PrintTo(const OpenFolderCase& c, std::ostream* os) { *os << c.label; }
class OpenFolderTest : public testing::TestWithParam<OpenFolderCase> {};
TEST_P(OpenFolderTest, OpensTheFolderByItsBytes) {
  UrlCatcher catcher;
  QDesktopServices::setUrlHandler(u"file"_s, &catcher, "Open");
  vt::ui::QtFrontEnd::OpenFolder(vt::core::DecodeFileName(GetParam().folder));
  // Unregistered before catcher goes out of scope, so no handler is left pointing to a destroyed
  // object.
  QDesktopServices::unsetUrlHandler(u"file"_s);
  EXPECT_EQ(catcher.Opened, QList<QByteArray>{GetParam().url});
}
// E9 alone is not valid UTF-8 and must still arrive unchanged. The second literal is split after
// \x9F because the following "e" would otherwise be read as part of the hex escape.
INSTANTIATE_TEST_SUITE_P(
    Cases, OpenFolderTest,
    testing::Values(OpenFolderCase{"latin1", "/m/Ziel-\xE9", "file:///m/Ziel-%E9"},
                    OpenFolderCase{"utf8_with_space", "/m/Gr\xC3\xBC\xC3\x9F" "e a", "file:///m/Gr%C3%BC%C3%9Fe%20a"}),
    vt::test::LabelOf());

}  // namespace

#include "qt_front_end_test.moc"
