/*
 * Checks how output folders, names and playlist entries are derived from source paths, on strings
 * alone and without touching the disk. CommonParentDir finds the folder two paths share and
 * CommonSourceDir does so for a whole list. OutputFolder puts what lies below that folder under
 * the destination, and PlaylistEntry takes the destination off again. Folders are passed on with
 * their trailing slash, which lets these steps join and cut them as plain text.
 */
#include "conversion/output_naming.h"
#include "core/file_path.h"

#include <gtest/gtest.h>

#include "support/test_label.h"

#include <QStringList>
#include <set>

namespace vt::conversion {
namespace {

struct ParentCase {
  const char* label;
  QString a;
  QString b;
  QString expected;
};

void PrintTo(const ParentCase& c, std::ostream* os) { *os << c.label; }

class CommonParentDirTest : public testing::TestWithParam<ParentCase> {};

// Asks in both orders, as the result must not depend on which path comes first.
TEST_P(CommonParentDirTest, Finds) {
  EXPECT_EQ(CommonParentDir(GetParam().a, GetParam().b), GetParam().expected);
  EXPECT_EQ(CommonParentDir(GetParam().b, GetParam().a), GetParam().expected);
}

// Whole folder names are compared, not letters: /music/ and /musicbox/ share only the root. A path
// that ends in a slash counts as a folder, so /m/a/ is its own parent here. An empty result means
// nothing is shared, which differs from sharing the root.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommonParentDirTest,
    testing::Values(ParentCase{"siblings", "/Music/Rock/a.mp3", "/Music/Pop/b.mp3", "/Music/"},
                    ParentCase{"root", "/x.mp3", "/y.mp3", "/"},
                    ParentCase{"sameFolder", "/m/a/1.mp3", "/m/a/2.mp3", "/m/a/"},
                    ParentCase{"deeper", "/m/b/3.mp3", "/m/b/c/4.mp3", "/m/b/"},
                    ParentCase{"differentDepth", "/m/a/1.mp3", "/m/b/c/d/4.mp3", "/m/"},
                    ParentCase{"caseCounts", "/M/a/1.mp3", "/m/a/2.mp3", "/"},
                    ParentCase{"prefixIsNotAFolder", "/music/a.mp3", "/musicbox/b.mp3", "/"},
                    ParentCase{"colonIsOrdinary", "/m/c:d/1.mp3", "/m/c:e/2.mp3", "/m/"},
                    ParentCase{"relativeNone", "a.mp3", "/m/b.mp3", ""},
                    ParentCase{"folderItself", "/m/a/", "/m/a/x.mp3", "/m/a/"}),
    test::LabelOf());

// Cuts after the last slash, so /M/A/1.mp3 gives /M/A/ and 1.mp3. Without a slash lastIndexOf
// returns -1, which leaves the folder empty and the name whole.
core::AudioFileItem Item(const QString& path) {
  core::AudioFileItem item;
  item.FilePath = path;
  item.FileDir = path.left(path.lastIndexOf(u'/') + 1);
  item.FileName = path.mid(path.lastIndexOf(u'/') + 1);
  return item;
}

TEST(CommonSourceDir, FourFilesKeepTheirTreeBelowTheDestination) {
  const std::vector<core::AudioFileItem> items{Item("/M/A/1.mp3"), Item("/M/A/2.mp3"),
                                               Item("/M/B/3.mp3"), Item("/M/B/C/4.mp3")};
  const QString common = CommonSourceDir(items);
  EXPECT_EQ(common, u"/M/");
  const QString base = core::WithTrailingSlash(QStringLiteral("/Out"));
  QStringList folders;
  // For the last file, /M/B/C/ without /M/ leaves B/C/, which goes behind /Out/.
  for (const auto& item : items) folders << OutputFolder(base, item.FileDir, true, common);
  EXPECT_EQ(folders, (QStringList{"/Out/A/", "/Out/A/", "/Out/B/", "/Out/B/C/"}));
  // With the tree kept, the entry is relative to the destination folder; with it off, the bare
  // name is enough.
  EXPECT_EQ(PlaylistEntry(base, folders[3], "4.mp3", true), u"B/C/4.mp3");
  EXPECT_EQ(PlaylistEntry(base, folders[3], "4.mp3", false), u"4.mp3");
  // Without the option every file goes straight into the destination.
  EXPECT_EQ(OutputFolder(base, items[3].FileDir, false, common), u"/Out/");
}

TEST(CommonSourceDir, ASingleFileGetsNoSubfolder) {
  // One file alone would share its whole folder with itself; the result is empty instead, and
  // OutputFolder then adds nothing even with the tree option on.
  EXPECT_EQ(CommonSourceDir({Item("/M/A/1.mp3")}), QString());
  EXPECT_EQ(CommonSourceDir({}), QString());
  EXPECT_EQ(OutputFolder("/Out/", "/M/A/", true, QString()), u"/Out/");
}

TEST(CommonSourceDir, FilesWithoutACommonFolderGoStraightToTheDestination) {
  // The relative path in the middle empties the result, and the third file, which shares /a/ with
  // the first, must not bring it back.
  const std::vector<core::AudioFileItem> items{Item("/a/1.mp3"), Item("rel/2.mp3"), Item("/a/3.mp3")};
  EXPECT_EQ(CommonSourceDir(items), QString());
}

struct NameCase {
  const char* label;
  QString source;
  core::OutputFormatKind format;
  QString expected;
};

void PrintTo(const NameCase& c, std::ostream* os) { *os << c.label; }

class OutputFileNameTest : public testing::TestWithParam<NameCase> {};

TEST_P(OutputFileNameTest, ReplacesTheExtension) {
  EXPECT_EQ(OutputFileName(GetParam().source, GetParam().format), GetParam().expected);
}

// Only the part after the last dot is replaced, so My.Song.wav keeps its first dot, and a name
// without a dot gets the extension added. Quotes in a name stay as they are.
INSTANTIATE_TEST_SUITE_P(Cases, OutputFileNameTest,
                         testing::Values(NameCase{"upperOgg", "Track.OGG", core::OutputFormatKind::MP3, "Track.mp3"},
                                         NameCase{"twoDots", "My.Song.wav", core::OutputFormatKind::MP3, "My.Song.mp3"},
                                         NameCase{"noDot", "Readme", core::OutputFormatKind::MP3, "Readme.mp3"},
                                         NameCase{"ogg", "a.mp3", core::OutputFormatKind::OGG, "a.ogg"},
                                         NameCase{"m4a", "a.mp3", core::OutputFormatKind::AAC, "a.m4a"},
                                         NameCase{"wav", "a.mp3", core::OutputFormatKind::WAV, "a.wav"},
                                         NameCase{"quotes", "x\" -o \"y.wav", core::OutputFormatKind::MP3, "x\" -o \"y.mp3"}),
                         test::LabelOf());

// The plain name is not tried: Other.mp3 is free, yet the answer is Other(1).mp3. A caller has to
// find the conflict first. The number goes before the last dot, or at the end if there is none.
TEST(FreeName, CountsFromOneAndSkipsTakenNames) {
  std::set<QString> taken{"Song.mp3", "Song(1).mp3"};
  auto exists = [&](const QString& n) { return taken.count(n) > 0; };
  EXPECT_EQ(FreeName("Song.mp3", exists), u"Song(2).mp3");
  EXPECT_EQ(FreeName("Other.mp3", exists), u"Other(1).mp3");
  EXPECT_EQ(FreeName("My.Song.mp3", exists), u"My.Song(1).mp3");
  EXPECT_EQ(FreeName("Readme", exists), u"Readme(1)");
}

}  // namespace
}  // namespace vt::conversion
