#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include "ui/qt_front_end.h"

namespace {

using namespace Qt::StringLiterals;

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
class QtFrontEndTest : public testing::TestWithParam<KindCase> {};

TEST_P(QtFrontEndTest, ShowsTitleIconAndTextWithAndWithoutOwner) {
  QWidget owner;
  for (QWidget* parent : {static_cast<QWidget*>(nullptr), &owner}) {
    vt::ui::QtFrontEnd frontEnd(parent);
    SeenBox seen;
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

}  // namespace
