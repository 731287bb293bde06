/*
 * Builds small folder trees on disk and checks which files a folder walk reports and in what
 * order. Some tests call the plain function that returns the list of supported audio files; others
 * call the general walk with a callback, a mask and a user value. Between them they cover
 * ordering, links, unreadable folders and the two ways to end a walk early, by the callback's
 * answer or by a stop flag. The files are empty, so the names alone decide what is found.
 */
#include <gtest/gtest.h>

#include "tests/support/qt_printers.h"
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <atomic>

#include "core/scan_folder.h"

using namespace vt::core;

namespace {

class ScanFolderTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

  // Ends in a slash, so that relative names can be appended directly and Relative() cuts off
  // exactly this prefix.
  QString Root() const { return m_dir.path() + QLatin1Char('/'); }

  void Touch(const QString& relative) {
    const QString path = Root() + relative;
    // For a name without a folder part this is the root itself; mkpath also succeeds for a folder
    // that already exists.
    ASSERT_TRUE(QDir().mkpath(path.left(path.lastIndexOf(QLatin1Char('/')))));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }

  // The target is not checked, so a link may point to something that does not exist.
  void Link(const QString& target, const QString& relativeLink) {
    ASSERT_EQ(symlink(QFile::encodeName(target).constData(), QFile::encodeName(Root() + relativeLink).constData()), 0);
  }

  QStringList Relative(const QStringList& paths) const {
    QStringList out;
    // A path outside the root is kept whole, so a wrong result stays visible in the failure
    // message.
    for (const QString& p : paths) out.append(p.startsWith(Root()) ? p.mid(Root().size()) : p);
    return out;
  }

  QTemporaryDir m_dir;
};

// Within a folder names are ordered without regard to case, so "a.mp3" comes before "B.mp3". The
// subfolders follow, each with its own files first and then its deeper folders. "b.OGG" shows that
// the extension is matched without regard to case.
TEST_F(ScanFolderTest, FolderFilesComeBeforeSubfoldersAndUnsupportedAreLeftOut) {
  Touch(QStringLiteral("notes.txt"));
  Touch(QStringLiteral("a.mp3"));
  Touch(QStringLiteral("sub/c.wav"));
  Touch(QStringLiteral("sub/b.OGG"));
  Touch(QStringLiteral("B.mp3"));
  Touch(QStringLiteral("sub/deeper/d.m4a"));
  Touch(QStringLiteral("a_sub/e.mp3"));
  EXPECT_EQ(Relative(ScanForSupportedAudioFiles(Root(), true)),
            (QStringList{QStringLiteral("a.mp3"), QStringLiteral("B.mp3"), QStringLiteral("a_sub/e.mp3"),
                         QStringLiteral("sub/b.OGG"), QStringLiteral("sub/c.wav"),
                         QStringLiteral("sub/deeper/d.m4a")}));
}

// "A" and "a" are equal when case is ignored, so their bytes decide: 0x41 comes before 0x61.
TEST_F(ScanFolderTest, NamesDifferingOnlyInCaseAreOrderedByBytes) {
  Touch(QStringLiteral("b.mp3"));
  Touch(QStringLiteral("A.mp3"));
  Touch(QStringLiteral("a.mp3"));
  EXPECT_EQ(Relative(ScanForSupportedAudioFiles(Root(), true)),
            (QStringList{QStringLiteral("A.mp3"), QStringLiteral("a.mp3"), QStringLiteral("b.mp3")}));
}

TEST_F(ScanFolderTest, HiddenFilesInHiddenFoldersAreCollected) {
  Touch(QStringLiteral(".hidden/.secret.mp3"));
  EXPECT_EQ(Relative(ScanForSupportedAudioFiles(Root(), true)), QStringList{QStringLiteral(".hidden/.secret.mp3")});
}

TEST_F(ScanFolderTest, WmaOnlyWhileSupported) {
  Touch(QStringLiteral("x.wma"));
  EXPECT_EQ(Relative(ScanForSupportedAudioFiles(Root(), true)), QStringList{QStringLiteral("x.wma")});
  EXPECT_TRUE(ScanForSupportedAudioFiles(Root(), false).isEmpty());
}

// A missing folder gives an empty list, not an error. A folder named without its final slash gets
// one before the file names are joined to it.
TEST_F(ScanFolderTest, MissingFolderAndTrailingSlash) {
  EXPECT_TRUE(ScanForSupportedAudioFiles(Root() + QStringLiteral("nothing"), true).isEmpty());
  Touch(QStringLiteral("s/a.mp3"));
  EXPECT_EQ(ScanForSupportedAudioFiles(Root() + QStringLiteral("s"), true),
            QStringList{Root() + QStringLiteral("s/a.mp3")});
}

// Following "loop" leads back to the folder where the walk began, which must not be entered again.
// Files behind "to_other" are reported under the link's path, not under the target's, and the
// dangling link adds nothing.
TEST_F(ScanFolderTest, LinksAreFollowedWithoutCycles) {
  Touch(QStringLiteral("music/a.mp3"));
  Touch(QStringLiteral("other/b.mp3"));
  Link(Root() + QStringLiteral("music"), QStringLiteral("music/loop"));  // back to itself
  Link(Root() + QStringLiteral("other"), QStringLiteral("music/to_other"));
  Link(Root() + QStringLiteral("gone"), QStringLiteral("music/dangling"));
  EXPECT_EQ(Relative(ScanForSupportedAudioFiles(Root() + QStringLiteral("music"), true)),
            (QStringList{QStringLiteral("music/a.mp3"), QStringLiteral("music/to_other/b.mp3")}));
}

TEST_F(ScanFolderTest, UnreadableFolderIsSkippedAndTheWalkGoesOn) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads every folder";
  Touch(QStringLiteral("a/x.mp3"));
  Touch(QStringLiteral("b/y.mp3"));
  Touch(QStringLiteral("c/z.mp3"));
  QFile::setPermissions(Root() + QStringLiteral("b"), QFileDevice::Permissions());
  const QStringList found = Relative(ScanForSupportedAudioFiles(Root(), true));
  // The permissions come back before the comparison, so the temporary folder can be removed
  // whatever the outcome.
  QFile::setPermissions(Root() + QStringLiteral("b"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  EXPECT_EQ(found, (QStringList{QStringLiteral("a/x.mp3"), QStringLiteral("c/z.mp3")}));
}

// The callback answers false once it has two files, which ends the walk in "a" and also keeps "b"
// from being entered. The number 42 has to reach the callback unchanged.
TEST_F(ScanFolderTest, VisitAnsweringFalseEndsTheWholeWalk) {
  Touch(QStringLiteral("a/1.mp3"));
  Touch(QStringLiteral("a/2.mp3"));
  Touch(QStringLiteral("b/3.mp3"));
  QStringList seen;
  ScanFolder(Root(), QString(), true,
             [](const QString& folder, const FolderEntry& e, int userValue, QStringList& list) {
               EXPECT_EQ(userValue, 42);
               EXPECT_FALSE(e.IsDirectory);
               list.append(folder + e.Name);
               return list.size() < 2;
             },
             42, seen);
  EXPECT_EQ(Relative(seen), (QStringList{QStringLiteral("a/1.mp3"), QStringLiteral("a/2.mp3")}));
}

// The file list stops a walk that is still under way when it goes: the walk ends at its next
// entry, keeping what it found, whether the stop comes before it starts or in the middle.
TEST_F(ScanFolderTest, AStopEndsTheWalkAtItsNextEntry) {
  Touch(QStringLiteral("a/1.mp3"));
  Touch(QStringLiteral("a/2.mp3"));
  Touch(QStringLiteral("b/3.mp3"));
  Touch(QStringLiteral("b/c/4.mp3"));
  struct Case {
    const char* Label;
    // A count of -1 never equals the size of the list, so the flag stays false for the whole walk.
    int StopAfter;  // files seen before the stop turns true; -1 = never
    QStringList Found;
  };
  const Case cases[] = {
      {"never", -1, {QStringLiteral("a/1.mp3"), QStringLiteral("a/2.mp3"), QStringLiteral("b/3.mp3"),
                     QStringLiteral("b/c/4.mp3")}},
      {"before the start", 0, {}},
      {"within a folder", 1, {QStringLiteral("a/1.mp3")}},
      {"before a subfolder", 3, {QStringLiteral("a/1.mp3"), QStringLiteral("a/2.mp3"), QStringLiteral("b/3.mp3")}},
  };
  for (const Case& c : cases) {
    // A count of 0 has to be set up here, as the callback runs only once a file has been found.
    std::atomic<bool> stop{c.StopAfter == 0};
    QStringList seen;
    ScanFolder(Root(), QString(), true,
               [&](const QString& folder, const FolderEntry& e, int, QStringList& list) {
                 list.append(folder + e.Name);
                 // The callback goes on answering true, so the flag alone can end the walk. With a
                 // count of 3 it is set at "b/3.mp3", and the folder "b/c" is not entered any
                 // more.
                 if (list.size() == c.StopAfter) stop.store(true);
                 return true;
               },
               0, seen, nullptr, &stop);
    EXPECT_EQ(Relative(seen), c.Found) << c.Label;
  }
  std::atomic<bool> stopped{true};
  EXPECT_TRUE(ScanForSupportedAudioFiles(Root(), false, nullptr, &stopped).isEmpty());
}

TEST_F(ScanFolderTest, MaskAndRecursion) {
  Touch(QStringLiteral("README"));
  Touch(QStringLiteral("x.Txt"));
  Touch(QStringLiteral("y.mp3"));
  Touch(QStringLiteral("sub/z.txt"));
  // Accepts whatever it is shown, so the mask and the recursion flag alone decide the result.
  const auto all = [](const QString& folder, const FolderEntry& e, int, QStringList& list) {
    list.append(folder + e.Name);
    return true;
  };
  QStringList everything;
  // The mask "*.*" also matches "README", which has no dot. Without recursion "sub/z.txt" stays
  // out.
  ScanFolder(Root(), QStringLiteral("*.*"), false, all, 0, everything);
  EXPECT_EQ(Relative(everything), (QStringList{QStringLiteral("README"), QStringLiteral("x.Txt"), QStringLiteral("y.mp3")}));
  QStringList texts;
  // The mask ignores case, so "x.Txt" matches. It applies to files only: "sub" is entered although
  // its own name does not fit.
  ScanFolder(Root(), QStringLiteral("*.txt"), true, all, 0, texts);
  EXPECT_EQ(Relative(texts), (QStringList{QStringLiteral("x.Txt"), QStringLiteral("sub/z.txt")}));
}

TEST_F(ScanFolderTest, EmptyFolderMeansTheCurrentFolder) {
  Touch(QStringLiteral("here.mp3"));
  const QString before = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(m_dir.path()));
  const QStringList found = ScanForSupportedAudioFiles(QString(), true);
  // The current folder belongs to the whole process, so it is put back before an assertion can
  // leave the test.
  QDir::setCurrent(before);
  ASSERT_EQ(found.size(), 1);
  // Only the end is compared, as the current folder may be reported under another path than
  // m_dir's if the temporary folder lies behind a link.
  EXPECT_TRUE(found[0].endsWith(QStringLiteral("/here.mp3")));
}

}  // namespace
