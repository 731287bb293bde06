// The window's layout comes back at the next start from its own settings file beside the
// preferences file, which it leaves untouched.
#include <QSplitter>

#include "core/window_layout_file.h"
#include "tests/ui/main_window_list_fixture.h"
#include "tests/support/test_label.h"

namespace {

// The layout file's path is one setting for the whole process, so the constructor points it beside
// the fixture's preferences file and the destructor clears it, which keeps one test's layout out
// of the next.
class WindowLayoutTest : public MainWindowListTest {
 protected:
  WindowLayoutTest() { vt::core::SetWindowLayoutFile(vt::core::WindowLayoutFileBeside(m_prefs.IniPath)); }
  ~WindowLayoutTest() override { vt::core::SetWindowLayoutFile({}); }

  // Makes a new window on the same list model and preferences, as the next program start would. It
  // returns void because ASSERT_TRUE needs that.
  void Start() {
    m_window = std::make_unique<vt::ui::TfmMain>(m_list, m_prefs, m_frontEnd, true);
    m_window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
  }
  QSplitter* Splitter() const { return m_window->findChild<QSplitter*>(u"splMain"_s); }
  QHeaderView* Header() const { return m_window->FileListWidget()->header(); }
};

TEST_F(WindowLayoutTest, SizePlaceSplitterColumnsAndSortComeBack) {
  // Known bytes to compare with after the window has closed.
  QFile prefs(m_prefs.IniPath);
  ASSERT_TRUE(prefs.open(QIODevice::WriteOnly));
  prefs.write("[Settings]\r\nTempo=5\r\n");
  prefs.close();

  Start();
  m_window->setGeometry(70, 90, 1000, 640);
  Splitter()->setSizes({600, 390});
  // The splitter fits the asked sizes to the room it has, so the sizes it took are compared later,
  // not 600 and 390.
  const QList<int> splitterSizes = Splitter()->sizes();
  // moveSection() takes places on screen, so column 3 is first turned into its present place.
  Header()->moveSection(Header()->visualIndex(3), 0);
  Header()->resizeSection(1, 177);
  m_list.sort(2, Qt::DescendingOrder);
  // Closed and destroyed, so that the next window can get its layout from the file and not from
  // this one.
  ASSERT_TRUE(m_window->close());
  m_window.reset();

  EXPECT_TRUE(QFileInfo::exists(m_dir.filePath(u"VelotoolLayout.ini"_s)));
  ASSERT_TRUE(prefs.open(QIODevice::ReadOnly));
  EXPECT_EQ(prefs.readAll(), "[Settings]\r\nTempo=5\r\n");
  prefs.close();

  m_list.sort(0, Qt::AscendingOrder);  // what another run left in the model
  Start();
  EXPECT_EQ(m_window->geometry(), QRect(70, 90, 1000, 640));
  EXPECT_EQ(Splitter()->sizes(), splitterSizes);
  EXPECT_EQ(Header()->visualIndex(3), 0);
  EXPECT_EQ(Header()->sectionSize(1), 177);
  EXPECT_EQ(m_list.SortColumn(), 2);
  EXPECT_EQ(m_list.SortOrder(), Qt::DescendingOrder);
  EXPECT_EQ(Header()->sortIndicatorSection(), 2);
}

TEST_F(WindowLayoutTest, WidthsTheUserNeverSetAreFittedAfreshAndNothingIsKeptWithoutAFile) {
  Start();
  Header()->moveSection(Header()->visualIndex(2), 0);
  ASSERT_TRUE(m_window->close());
  m_window.reset();
  Start();
  // The moved column comes back although no width was set by hand: order and widths are kept
  // apart.
  EXPECT_EQ(Header()->visualIndex(2), 0);
  EXPECT_FALSE(m_window->FileListWidget()->UserSizedColumns());
  ASSERT_TRUE(m_window->close());
  m_window.reset();

  // An empty path turns the keeping off. The removal succeeds only if the earlier closes wrote the
  // file, so it checks that too.
  vt::core::SetWindowLayoutFile({});
  ASSERT_TRUE(QFile::remove(m_dir.filePath(u"VelotoolLayout.ini"_s)));
  Start();
  ASSERT_TRUE(m_window->close());
  EXPECT_FALSE(QFileInfo::exists(m_dir.filePath(u"VelotoolLayout.ini"_s)));
}

struct BesideCase {
  const char* label;
  QString prefsFile;
  QString layoutFile;
};
class WindowLayoutFileTest : public testing::TestWithParam<BesideCase> {};
TEST_P(WindowLayoutFileTest, LiesBesideThePreferencesFile) {
  EXPECT_EQ(vt::core::WindowLayoutFileBeside(GetParam().prefsFile), GetParam().layoutFile);
}
// The last case has no preferences file and so gets no layout file either.
INSTANTIATE_TEST_SUITE_P(
    Cases, WindowLayoutFileTest,
    testing::Values(BesideCase{"user_folder", u"/home/a/.config/Brenvik/Velotune Pro/Velotool.ini"_s,
                               u"/home/a/.config/Brenvik/Velotune Pro/VelotoolLayout.ini"_s},
                    BesideCase{"beside_program", u"/opt/vt/velotool.ini"_s, u"/opt/vt/VelotoolLayout.ini"_s},
                    BesideCase{"none", QString(), QString()}),
    vt::test::LabelOf());

}  // namespace
