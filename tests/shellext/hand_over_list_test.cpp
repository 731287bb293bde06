// The hand-over list file: its bytes, its name, and its exclusive creation.
#include <gtest/gtest.h>

#include <ostream>

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <csignal>
#include <string_view>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "shellext/hand_over_list.h"
#include "shellext_test_support.h"

namespace {

using vt::shellext::HandOverListName;
using vt::shellext::HandOverStatus;
using vt::shellext::WriteHandOverListFile;

// UTF-16LE of a text written as a char16_t literal, built without QString.
QByteArray Utf16Le(std::u16string_view text) {
  // The low byte of each unit goes first: 0x20AC becomes AC 20. Shifts make this independent of
  // the byte order of the machine.
  QByteArray bytes;
  for (const char16_t unit : text) {
    bytes.append(static_cast<char>(unit & 0xFF));
    bytes.append(static_cast<char>(unit >> 8));
  }
  return bytes;
}

class HandOverListFileTest : public testing::Test {
 protected:
  QTemporaryDir m_dir;
  QString Folder() const { return m_dir.path(); }
  QStringList ListNames() const {
    // System and Hidden widen the listing beyond plain visible files, so that a leftover of
    // another kind is seen too.
    return QDir(Folder()).entryList({QStringLiteral("VTL*")}, QDir::Files | QDir::System | QDir::Hidden);
  }
};

TEST_F(HandOverListFileTest, HoldsEveryPathWholeInUtf16LeWithCrLf) {
  const QString folder = QStringLiteral("/srv/Music/Sets");
  // Blanks, Latin letters with marks, the euro sign and a note outside the BMP.
  const QString special = QStringLiteral("/home/ann/Lieder f\u00fcr \u00c4nne \u20ac \U0001F3B5.mp3");
  // Twelve rounds of 26 characters bring the 5 of the start to 317, and the file name makes it
  // 325. The assertion keeps the case from losing its point if the pieces are changed.
  QString longPath = QStringLiteral("/data");
  while (longPath.size() < 300) longPath += QStringLiteral("/a rather long folder name");
  longPath += QStringLiteral("/end.wav");
  ASSERT_GT(longPath.size(), 259);

  const auto result = WriteHandOverListFile({folder, special, longPath}, Folder(), 0x2A);
  ASSERT_EQ(result.Status, HandOverStatus::Written) << result.Reason.toStdString();

  // The file starts with the UTF-16LE byte order mark, and each path, the last one included, ends
  // with CR LF.
  QByteArray expected("\xFF\xFE", 2);
  expected += Utf16Le(u"/srv/Music/Sets\r\n");
  // The special path byte by byte, so that the order of the bytes is pinned down.
  expected += Utf16Le(u"/home/ann/Lieder f");
  // The length is given because the second byte is zero and would otherwise end the string.
  expected += QByteArray("\xFC\x00", 2);                  // ü
  expected += Utf16Le(u"r ");
  expected += QByteArray("\xC4\x00", 2);                  // Ä
  expected += Utf16Le(u"nne ");
  expected += QByteArray("\xAC\x20", 2);                  // €
  expected += Utf16Le(u" ");
  // 0x1F3B5 less 0x10000 is 0xF3B5. Its upper ten bits give the unit D83C and its lower ten DFB5,
  // each stored low byte first.
  expected += QByteArray("\x3C\xD8\xB5\xDF", 4);          // U+1F3B5 as a surrogate pair
  expected += Utf16Le(u".mp3");
  expected += QByteArray("\x0D\x00\x0A\x00", 4);
  expected += Utf16Le(longPath.toStdU16String());
  expected += Utf16Le(u"\r\n");

  EXPECT_EQ(vt::test::ReadAll(result.Path), expected);
}

TEST_F(HandOverListFileTest, IsNamedInTheTemporaryFolderAndReadableByTheUserOnly) {
  // The mask belongs to the whole process, so it is put back before the first assertion, which
  // could leave the test early.
  const mode_t oldMask = ::umask(0);  // a permissive umask must not widen the mode
  const auto result = WriteHandOverListFile({QStringLiteral("/x.mp3")}, Folder());
  ::umask(oldMask);
  ASSERT_EQ(result.Status, HandOverStatus::Written);
  const QFileInfo info(result.Path);
  EXPECT_EQ(info.absolutePath(), QDir(Folder()).absolutePath());
  // One to four upper-case hex digits, because the number is written without padding.
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^VTL[0-9A-F]{1,4}\\.TMP$")).match(info.fileName()).hasMatch())
      << info.fileName().toStdString();
  EXPECT_EQ(vt::test::FileMode(result.Path), 0600);
}

struct NameCase {
  std::uint16_t Number;
  const char* Name;
};
void PrintTo(const NameCase& c, std::ostream* os) { *os << c.Name; }

class HandOverListNameTest : public testing::TestWithParam<NameCase> {};

TEST_P(HandOverListNameTest, IsVtlHexTmp) {
  EXPECT_EQ(HandOverListName(GetParam().Number), QString::fromLatin1(GetParam().Name));
}

// Leading zeros are dropped, so 0x0F0 gives F0 and the length of the name varies.
INSTANTIATE_TEST_SUITE_P(Numbers, HandOverListNameTest,
                         testing::Values(NameCase{0x1, "VTL1.TMP"}, NameCase{0xAB, "VTLAB.TMP"},
                                         NameCase{0x0F0, "VTLF0.TMP"}, NameCase{0x1000, "VTL1000.TMP"},
                                         NameCase{0xFFFF, "VTLFFFF.TMP"}));

struct AbsolutePathCase {
  const char* Label;
  // Bytes and not QString, since a Unix file name need not be valid UTF-8 and a trip through text
  // could change it.
  QByteArray Path;
  QByteArray Folder;
  QByteArray Expected;
};

void PrintTo(const AbsolutePathCase& c, std::ostream* os) { *os << c.Label; }

class AbsoluteHandOverPathTest : public testing::TestWithParam<AbsolutePathCase> {};

TEST_P(AbsoluteHandOverPathTest, JoinsARelativePathToTheFolder) {
  EXPECT_EQ(vt::shellext::AbsoluteHandOverPath(GetParam().Path, GetParam().Folder), GetParam().Expected);
}

// An absolute path is returned untouched, even with its "." and double slash. A relative one loses
// "." parts and trailing slashes but keeps "..": where a folder is a symbolic link, dropping
// "a/.." could lead to another file. The root must not gain a second slash, so "x.wav" in "/"
// gives "/x.wav".
INSTANTIATE_TEST_SUITE_P(
    Cases, AbsoluteHandOverPathTest,
    testing::Values(AbsolutePathCase{"Absolute", "/a/./b//c.mp3", "/w", "/a/./b//c.mp3"},
                    AbsolutePathCase{"Plain", "it's.mp3", "/w d", "/w d/it's.mp3"},
                    AbsolutePathCase{"DotSlash", "./x.MP3", "/w", "/w/x.MP3"},
                    AbsolutePathCase{"DotsKept", "a/../b/./c", "/w", "/w/a/../b/c"},
                    AbsolutePathCase{"TrailingSlash", "Album//", "/w", "/w/Album"},
                    AbsolutePathCase{"InRoot", "x.wav", "/", "/x.wav"},
                    AbsolutePathCase{"RootItself", ".", "/", "/"},
                    AbsolutePathCase{"RawBytes", "caf\xE9.mp3", "/w\xFF", "/w\xFF/caf\xE9.mp3"}),
    [](const auto& param) { return std::string(param.param.Label); });

TEST_F(HandOverListFileTest, PassesOverTakenNamesAndPlantedLinksWithoutTouchingThem) {
  QTemporaryDir elsewhere;
  const QString target = elsewhere.filePath(QStringLiteral("precious.txt"));
  ASSERT_TRUE(vt::test::WriteAll(target, "precious"));
  const QString dangling = elsewhere.filePath(QStringLiteral("would-be-created"));
  const QDir dir(Folder());
  ASSERT_TRUE(vt::test::WriteAll(dir.filePath(QStringLiteral("VTL10.TMP")), "someone else's"));
  ASSERT_TRUE(QFile::link(target, dir.filePath(QStringLiteral("VTL11.TMP"))));
  // The target of this link does not exist. A plain existence check would follow the link and call
  // the name free, and an ordinary create would then make the file elsewhere.
  ASSERT_TRUE(QFile::link(dangling, dir.filePath(QStringLiteral("VTL12.TMP"))));

  const auto result = WriteHandOverListFile({QStringLiteral("/a.mp3")}, Folder(), 0x10);

  ASSERT_EQ(result.Status, HandOverStatus::Written);
  // Starting at 0x10, the names 10, 11 and 12 are taken, so the fourth attempt succeeds.
  EXPECT_EQ(QFileInfo(result.Path).fileName(), QStringLiteral("VTL13.TMP"));
  EXPECT_EQ(vt::test::ReadAll(target), QByteArray("precious"));
  EXPECT_FALSE(QFileInfo::exists(dangling));
  EXPECT_EQ(vt::test::ReadAll(dir.filePath(QStringLiteral("VTL10.TMP"))), QByteArray("someone else's"));
  EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("VTL11.TMP"))).isSymLink());
}

TEST_F(HandOverListFileTest, WrapsFromTheLastNameToTheFirst) {
  ASSERT_TRUE(vt::test::WriteAll(QDir(Folder()).filePath(QStringLiteral("VTLFFFF.TMP")), ""));
  // The number after 0xFFFF is 1 and not 0.
  const auto result = WriteHandOverListFile({QStringLiteral("/a.mp3")}, Folder(), 0xFFFF);
  ASSERT_EQ(result.Status, HandOverStatus::Written);
  EXPECT_EQ(QFileInfo(result.Path).fileName(), QStringLiteral("VTL1.TMP"));
}

TEST_F(HandOverListFileTest, ReportsAFolderItCannotCreateIn) {
  const auto result =
      WriteHandOverListFile({QStringLiteral("/a.mp3")}, m_dir.filePath(QStringLiteral("missing")), 5);
  // With no file created there is no path to report, unlike a failed write, which still names its
  // file.
  EXPECT_EQ(result.Status, HandOverStatus::NotCreated);
  EXPECT_TRUE(result.Path.isEmpty());
  EXPECT_FALSE(result.Reason.isEmpty());
  EXPECT_TRUE(ListNames().isEmpty());
}

TEST_F(HandOverListFileTest, LeavesAListItCannotWriteWholeEmpty) {
  // A file size limit makes the write fail part way, as a full disk would.
  struct sigaction ignore {}, saved {};
  // By default this signal ends the process when a write passes the limit. Ignored, it lets the
  // write fail with an error that the code under test can report.
  ignore.sa_handler = SIG_IGN;
  ASSERT_EQ(::sigaction(SIGXFSZ, &ignore, &saved), 0);
  rlimit limit{}, savedLimit{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &savedLimit), 0);
  limit.rlim_cur = 64;
  // The hard limit stays as it was, because an unprivileged process cannot raise it again
  // afterwards.
  limit.rlim_max = savedLimit.rlim_max;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
  const auto result = WriteHandOverListFile({QStringLiteral("/first.mp3"), QString(100, u'x')}, Folder(), 7);
  ::setrlimit(RLIMIT_FSIZE, &savedLimit);
  ::sigaction(SIGXFSZ, &saved, nullptr);

  EXPECT_EQ(result.Status, HandOverStatus::NotWritten);
  EXPECT_FALSE(result.Reason.isEmpty());
  EXPECT_EQ(QFileInfo(result.Path).fileName(), QStringLiteral("VTL7.TMP"));
  EXPECT_EQ(QFileInfo(result.Path).size(), 0);  // no cut-off path that could name another file
}

struct TempFolderCase {
  const char* Label;
  const char* Value;  // nullptr: TMPDIR unset
  const char* Expected;
};
void PrintTo(const TempFolderCase& c, std::ostream* os) { *os << c.Label; }

class TemporaryFolderTest : public testing::TestWithParam<TempFolderCase> {
 protected:
  void SetUp() override {
    m_saved = qgetenv("TMPDIR");
    // Kept apart from the value, because qgetenv gives an empty array both for an unset variable
    // and for an empty one.
    m_hadValue = qEnvironmentVariableIsSet("TMPDIR");
  }
  void TearDown() override {
    if (m_hadValue) qputenv("TMPDIR", m_saved);
    else qunsetenv("TMPDIR");
  }
  QByteArray m_saved;
  bool m_hadValue = false;
};

TEST_P(TemporaryFolderTest, FollowsTmpdir) {
  if (GetParam().Value) qputenv("TMPDIR", GetParam().Value);
  else qunsetenv("TMPDIR");
  // The variable is read at the time of the call, so setting it just before is enough.
  EXPECT_EQ(vt::shellext::TemporaryFolder(), QString::fromUtf8(GetParam().Expected));
}

// An empty value counts as unset and gives /tmp. A trailing slash is removed, while blanks are
// kept.
INSTANTIATE_TEST_SUITE_P(Cases, TemporaryFolderTest,
                         testing::Values(TempFolderCase{"set", "/var/tmp/user 1", "/var/tmp/user 1"},
                                         TempFolderCase{"trailing_slash", "/var/tmp/", "/var/tmp"},
                                         TempFolderCase{"empty", "", "/tmp"},
                                         TempFolderCase{"unset", nullptr, "/tmp"}),
                         [](const auto& c) { return std::string(c.param.Label); });

}  // namespace
