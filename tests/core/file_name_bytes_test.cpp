// The byte-to-text mapping of file names and the file-system calls over it, on real names that
// are not UTF-8.
#include <gtest/gtest.h>

#include "tests/support/byte_names.h"
#include "tests/support/qt_printers.h"
#include "tests/support/test_label.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/file_name_bytes.h"
#include "core/file_system.h"

using namespace vt::core;
using namespace Qt::StringLiterals;

namespace {

// A byte that is not part of valid UTF-8 is held as the single code unit 0xDC00 plus the byte, so
// 0xE9 becomes 0xDCE9. For display it is written as the four characters \xE9.
struct NameCase {
  const char* label;
  QByteArray bytes;
  QString text;     // what the program holds
  QString display;  // what the user sees
};
void PrintTo(const NameCase& c, std::ostream* os) { *os << c.label; }

class FileNameBytesTest : public testing::TestWithParam<NameCase> {};

TEST_P(FileNameBytesTest, DecodesEncodesBackExactlyAndShowsEscapes) {
  const NameCase& c = GetParam();
  EXPECT_EQ(DecodeFileName(c.bytes), c.text);
  EXPECT_EQ(EncodeFileName(c.text), c.bytes);
  EXPECT_EQ(DisplayFileName(c.text), c.display);
  // The display form differs from the held text only where a byte had to be escaped, so comparing
  // the two gives the expected answer for each case.
  EXPECT_EQ(HasUndecodableBytes(c.text), c.text != c.display);
}

QString Esc(std::initializer_list<char16_t> units) {
  QString s;
  for (char16_t u : units) s.append(QChar(u));
  return s;
}

// In "encoded_surrogate" the three bytes spell U+DCE9. Decoded as such, they would come back as
// the single byte 0xE9, so each byte is escaped instead. "overlong_slash" must not turn into a
// real slash, which would split the name. In "valid_after_invalid" 0xE9 opens a three-byte
// sequence that 0xC3 can't continue, so it is escaped alone and the valid pair after it still
// decodes.
INSTANTIATE_TEST_SUITE_P(
    Cases, FileNameBytesTest,
    testing::Values(
        NameCase{"ascii", "/music/Song 1.mp3", QStringLiteral("/music/Song 1.mp3"), QStringLiteral("/music/Song 1.mp3")},
        NameCase{"utf8", "Bj\xC3\xB6rk \xE2\x80\x93 J\xC3\xB3ga \xF0\x9F\x8E\xB5.ogg",
                 QStringLiteral("Bj\u00F6rk \u2013 J\u00F3ga \U0001F3B5.ogg"),
                 QStringLiteral("Bj\u00F6rk \u2013 J\u00F3ga \U0001F3B5.ogg")},
        NameCase{"latin1", "Caf\xE9 d\xE9j\xE0.wav", QStringLiteral("Caf") + Esc({0xDCE9}) + QStringLiteral(" d") +
                     Esc({0xDCE9}) + QStringLiteral("j") + Esc({0xDCE0}) + QStringLiteral(".wav"),
                 QStringLiteral("Caf\\xE9 d\\xE9j\\xE0.wav")},
        NameCase{"truncated_sequence", "a\xC3", QStringLiteral("a") + Esc({0xDCC3}), QStringLiteral("a\\xC3")},
        NameCase{"overlong_slash", "a\xC0\xAF", QStringLiteral("a") + Esc({0xDCC0, 0xDCAF}), QStringLiteral("a\\xC0\\xAF")},
        NameCase{"encoded_surrogate", "\xED\xB3\xA9", Esc({0xDCED, 0xDCB3, 0xDCA9}), QStringLiteral("\\xED\\xB3\\xA9")},
        NameCase{"above_unicode", "\xF4\x90\x80\x80", Esc({0xDCF4, 0xDC90, 0xDC80, 0xDC80}),
                 QStringLiteral("\\xF4\\x90\\x80\\x80")},
        NameCase{"lone_continuation", "\x80x\xBF", Esc({0xDC80}) + QStringLiteral("x") + Esc({0xDCBF}),
                 QStringLiteral("\\x80x\\xBF")},
        NameCase{"valid_after_invalid", "\xE9\xC3\xA9", Esc({0xDCE9}) + QStringLiteral("\u00E9"),
                 QStringLiteral("\\xE9\u00E9")}),
    vt::test::LabelOf());

TEST(FileNameBytes, EveryByteStringSurvivesTheRoundTrip) {
  // The fixed seed gives the same byte strings on each run, so a failure can be repeated.
  QRandomGenerator random(17);
  for (int round = 0; round < 20000; ++round) {
    // The upper bound is exclusive, so lengths run from 1 to 11. No byte is ever zero, since a
    // file name can't hold one.
    QByteArray bytes(random.bounded(1, 12), '\0');
    for (char& b : bytes) {
      // Mostly high bytes, so that broken and valid sequences both occur often.
      const int pick = random.bounded(10);
      b = char(pick < 2 ? random.bounded(1, 0x80) : random.bounded(0x80, 0x100));
    }
    ASSERT_EQ(EncodeFileName(DecodeFileName(bytes)), bytes) << bytes.toHex().toStdString();
  }
  // The random strings need not cover each value, so the 255 one-byte names are checked one by
  // one.
  for (int b = 1; b < 256; ++b) {
    const QByteArray one(1, char(b));
    ASSERT_EQ(EncodeFileName(DecodeFileName(one)), one) << b;
  }
}

TEST(FileNameBytes, TextThatNoNameDecodesToStillEncodes) {
  // A lone high surrogate cannot come from a name; it must not vanish or become a raw byte.
  EXPECT_EQ(EncodeFileName(Esc({u'a', 0xD800, u'b'})), QByteArray("a\xEF\xBF\xBD" "b"));
  // 0xDC7F lies just below the range used for escaped bytes, which starts at 0xDC80 because a byte
  // under 0x80 is plain ASCII. It therefore becomes the replacement character and not the raw byte
  // 0x7F.
  EXPECT_EQ(EncodeFileName(Esc({0xDC7F})), QByteArray("\xEF\xBF\xBD"));
}

// The calls find, read, write, rename and remove the file whose name holds the very bytes.
TEST(FileSystem, WorksOnANameThatIsNotUtf8) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QByteArray folderBytes = QFile::encodeName(dir.path()) + "/d\xE9j\xE0";
  const QString folder = DecodeFileName(folderBytes);
  ASSERT_TRUE(MakePath(folder + QStringLiteral("/sub")));
  struct stat st {};
  // The system call is given the raw bytes directly, so this check does not depend on the mapping
  // under test.
  ASSERT_EQ(::stat((folderBytes + "/sub").constData(), &st), 0) << "made under another name";

  const QString file = folder + QStringLiteral("/Caf") + Esc({0xDCE9}) + QStringLiteral(".wav");
  QFile out;
  const Result<void> opened = OpenFile(out, file, QIODevice::WriteOnly);
  ASSERT_TRUE(opened) << opened.Reason().toStdString();
  out.write("bytes");
  // QFile buffers what is written, so the file must be closed before its size and content are
  // checked.
  out.close();
  ASSERT_EQ(::stat((folderBytes + "/Caf\xE9.wav").constData(), &st), 0);

  const PathInfo info = StatPath(file);
  EXPECT_TRUE(info.Exists && info.IsRegularFile);
  EXPECT_EQ(info.Size, 5);
  QByteArray read;
  EXPECT_TRUE(ReadWholeFile(file, 100, read));
  EXPECT_EQ(read, "bytes");
  // The file holds 5 bytes. A limit of 4 makes the read fail rather than return the first four.
  EXPECT_FALSE(ReadWholeFile(file, 4, read)) << "larger than allowed";
  // Both sides are made canonical, because the temporary folder may itself be reached through a
  // link.
  EXPECT_EQ(CanonicalPath(folder + QStringLiteral("/sub/..")), CanonicalPath(folder));

  const QString aside = file + QStringLiteral(".old");
  EXPECT_TRUE(RenameWithoutReplacing(file, aside));
  EXPECT_TRUE(SameFile(aside, aside));
  // The file has just been moved aside, so this creates it anew. That leaves two separate files,
  // and the rename back must be refused because its target exists.
  EXPECT_TRUE(WriteFileReplacing(file, "new"));
  EXPECT_FALSE(RenameWithoutReplacing(aside, file)) << "replaced an existing file";
  EXPECT_TRUE(ReadWholeFile(file, 100, read));
  EXPECT_EQ(read, "new");
  EXPECT_FALSE(SameFile(aside, file));
  EXPECT_TRUE(RemoveFile(aside));
  EXPECT_FALSE(StatPath(aside).Exists);
  EXPECT_EQ(StatPath(aside).Error, ENOENT);
  // QTemporaryDir's clean-up goes through Qt and could not remove these.
  EXPECT_TRUE(RemoveFile(file));
  ::rmdir((folderBytes + "/sub").constData());
  ::rmdir(folderBytes.constData());
}

// New content for an existing file, named by bytes that are not UTF-8, as the preferences
// are saved: its permissions and a link to it stay; a read-only or missing file is left alone.
struct ReplaceCase {
  const char* Label;
  mode_t Mode;     // of the file
  // The call is given the path of a symbolic link to the file instead of the file's own path.
  bool ThroughLink;
  bool Missing;
  // The result expected from the call. Where it is false, an existing file must still hold its old
  // content.
  bool Replaced;
  friend void PrintTo(const ReplaceCase& c, std::ostream* os) { *os << c.Label; }
};

class ReplaceFileContentTest : public testing::TestWithParam<ReplaceCase> {};

// The file is set up and inspected through system calls on raw bytes, and only the replacement
// itself goes through a decoded name. The checks then cover the content, the permissions, the
// link, and what else is in the folder.
TEST_P(ReplaceFileContentTest, WritesTheVeryFile) {
  const ReplaceCase& c = GetParam();
  QTemporaryDir dir;
  const QByteArray folder = QFile::encodeName(dir.path()) + "/Ordner-\xE9";
  ASSERT_EQ(::mkdir(folder.constData(), 0755), 0);
  const QByteArray file = folder + "/Velotool-\xE9.ini";
  if (!c.Missing) {
    const int fd = ::open(file.constData(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "old", 3), 3);
    ::close(fd);
    // The mode passed to open is reduced by the process's umask, while chmod sets exactly the bits
    // of the case. The comparison of permissions below needs that.
    ASSERT_EQ(::chmod(file.constData(), c.Mode), 0);
  }
  const QByteArray named = c.ThroughLink ? folder + "/link-\xE9" : file;
  if (c.ThroughLink) {
    ASSERT_EQ(::symlink(file.constData(), named.constData()), 0);
  }

  EXPECT_EQ(ReplaceFileContent(DecodeFileName(named), "new content"), c.Replaced);
  struct stat st {};
  if (c.Missing) {
    // A replacement must not create the file when there was none to replace.
    EXPECT_NE(::stat(file.constData(), &st), 0) << "made a file";
  } else {
    QByteArray read;
    ASSERT_TRUE(ReadWholeFile(DecodeFileName(file), 100, read));
    EXPECT_EQ(read, c.Replaced ? QByteArray("new content") : QByteArray("old"));
    ASSERT_EQ(::stat(file.constData(), &st), 0);
    // The mask drops the file type from st_mode and keeps the permission bits, including
    // set-user-ID, set-group-ID and sticky.
    EXPECT_EQ(st.st_mode & 07777, c.Mode);
  }
  if (c.ThroughLink) {
    // lstat looks at the link itself. Had the new content been renamed over the link, a regular
    // file would stand here.
    ASSERT_EQ(::lstat(named.constData(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
  }
  // No temporary file left behind, and nothing under another name.
  QByteArrayList names;
  // Cuts off the folder and its slash, leaving bare names to compare with the directory entries.
  // Without a link both are the same name, which does no harm.
  for (const QByteArray& n : {file, named}) names.append(n.mid(folder.size() + 1));
  DIR* d = ::opendir(folder.constData());
  ASSERT_NE(d, nullptr);
  while (const dirent* e = ::readdir(d)) {
    const QByteArray n(e->d_name);
    if (n != "." && n != "..") {
      EXPECT_TRUE(names.contains(n)) << n.toStdString();
    }
  }
  ::closedir(d);
  ::remove(named.constData());
  ::remove(file.constData());
  ::rmdir(folder.constData());
}

INSTANTIATE_TEST_SUITE_P(Cases, ReplaceFileContentTest,
                         testing::Values(ReplaceCase{"Writable", 0640, false, false, true},
                                         ReplaceCase{"ThroughALink", 0604, true, false, true},
                                         ReplaceCase{"ReadOnly", 0444, false, false, false},
                                         ReplaceCase{"Missing", 0644, false, true, false}),
                         [](const testing::TestParamInfo<ReplaceCase>& param) { return std::string(param.param.Label); });

// Paths from the environment keep their bytes (qEnvironmentVariable gives U+FFFD for them).
TEST(FileSystem, PathFromTheEnvironmentKeepsItsBytes) {
  // The value holds two paths joined by a colon and comes back whole, not split.
  const QByteArray value = "/home/Jos\xE9:/opt/b\xFCro";
  ASSERT_EQ(::setenv("VT_TEST_PATH_VALUE", value.constData(), 1), 0);
  EXPECT_EQ(EncodeFileName(PathFromEnvironment("VT_TEST_PATH_VALUE")), value);
  ::unsetenv("VT_TEST_PATH_VALUE");
  // A variable that is not set gives an empty path.
  EXPECT_EQ(PathFromEnvironment("VT_TEST_PATH_VALUE"), QString());
}

// A file URL from a file manager's drop, or made for the desktop to open a folder: the path's
// bytes are the URL's percent-encoded bytes, both ways. Valid UTF-8 gives Qt's own URL.
struct UrlCase {
  const char* label;
  QByteArray path;
  QByteArray url;
};
void PrintTo(const UrlCase& c, std::ostream* os) { *os << c.label; }
class FileUrlTest : public testing::TestWithParam<UrlCase> {};
// The URL is tested once as built from the path and once as parsed from its encoded form, the way
// another program would hand it over. Both must lead back to the same bytes.
TEST_P(FileUrlTest, CarriesThePathsBytes) {
  const UrlCase& c = GetParam();
  const QUrl made = UrlOfLocalPath(DecodeFileName(c.path));
  EXPECT_EQ(made.toEncoded(), c.url);
  EXPECT_EQ(EncodeFileName(LocalPathOfUrl(made)), c.path);
  const QUrl read = QUrl::fromEncoded(c.url);
  EXPECT_EQ(EncodeFileName(LocalPathOfUrl(read)), c.path);
  // Qt's own functions serve as the reference only for valid UTF-8; the other cases are compared
  // by bytes alone.
  if (!HasUndecodableBytes(DecodeFileName(c.path))) {
    EXPECT_EQ(made, QUrl::fromLocalFile(QString::fromUtf8(c.path)));
    EXPECT_EQ(LocalPathOfUrl(read), read.toLocalFile());
  }
}
// The signs #, ? and % have to be percent-encoded, or the rest of the name would be read as a
// fragment, a query or an escape. The literal before "e" is split because a hex escape would
// otherwise take the e as another digit.
INSTANTIATE_TEST_SUITE_P(
    Cases, FileUrlTest,
    testing::Values(UrlCase{"latin1", "/m/Ziel-\xE9", "file:///m/Ziel-%E9"},
                    UrlCase{"latin1_and_utf8", "/m/Caf\xC3\xA9 \xE9/x", "file:///m/Caf%C3%A9%20%E9/x"},
                    UrlCase{"latin1_with_url_signs", "/m/a#b?c%d\xFF", "file:///m/a%23b%3Fc%25d%FF"},
                    UrlCase{"utf8", "/m/Gr\xC3\xBC\xC3\x9F" "e a#b%", "file:///m/Gr%C3%BC%C3%9Fe%20a%23b%25"},
                    UrlCase{"plain", "/tmp/out", "file:///tmp/out"}),
    vt::test::LabelOf());

TEST(FileSystem, OnlyFileUrlsNameALocalPath) {
  EXPECT_EQ(LocalPathOfUrl(QUrl(QStringLiteral("https://example.org/a"))), QString());
  // A host in a file URL is kept as the leading //host of the path, and %E9 still becomes the raw
  // byte.
  EXPECT_EQ(LocalPathOfUrl(QUrl::fromEncoded("file://host/share/x%E9")), DecodeFileName("//host/share/x\xE9"));
}

// What Qt's file dialog gives back for a folder whose name is not UTF-8 (U+FFFD for its bytes)
// is matched to that folder; anything unclear is left as it came.
struct LossyCase {
  const char* label;
  QList<QByteArray> folders;  // made below the root, in this order
  QString lossy;              // below the root
  QByteArray expected;        // below the root; empty: the lossy text unchanged
};
void PrintTo(const LossyCase& c, std::ostream* os) { *os << c.label; }
class MatchLossyPathTest : public testing::TestWithParam<LossyCase> {
 protected:
  // Runs before the fixture's members are destroyed, so the folders with undecodable names are
  // gone by the time m_dir does its own clean-up.
  void TearDown() override { vt::test::RemoveBelow(m_root); }
  QTemporaryDir m_dir;
  // Initialised from m_dir, so it has to be declared after it.
  QByteArray m_root = QFile::encodeName(m_dir.path());
};
TEST_P(MatchLossyPathTest, FindsTheFolderByItsBytes) {
  const LossyCase& c = GetParam();
  // mkdir makes one level only, so a case must list a parent before the folders inside it.
  for (const QByteArray& folder : c.folders) ASSERT_EQ(::mkdir((m_root + folder).constData(), 0755), 0);
  const QString lossy = m_dir.path() + c.lossy;
  const QString matched = MatchLossyPath(lossy);
  if (c.expected.isEmpty()) {
    EXPECT_EQ(matched, lossy);
  } else {
    EXPECT_EQ(EncodeFileName(matched), m_root + c.expected) << DisplayFileName(matched).toStdString();
  }
}
// In "two_alike_left_alone" both folders would read as x- followed by U+FFFD, so there is no
// single match and the text stays as it came. In "real_replacement_character" the folder's name
// really contains U+FFFD, and its three UTF-8 bytes are found as they are.
INSTANTIATE_TEST_SUITE_P(
    Cases, MatchLossyPathTest,
    testing::Values(
        LossyCase{"latin1_folder", {"/Ziel-\xE9t\xE9"}, u"/Ziel-\uFFFDt\uFFFD"_s, "/Ziel-\xE9t\xE9"},
        LossyCase{"nested", {"/a-\xE9", "/a-\xE9/plain", "/a-\xE9/plain/b-\xFC"}, u"/a-\uFFFD/plain/b-\uFFFD"_s,
                  "/a-\xE9/plain/b-\xFC"},
        LossyCase{"two_alike_left_alone", {"/x-\xE9", "/x-\xFC"}, u"/x-\uFFFD"_s, ""},
        LossyCase{"no_such_folder", {"/y-\xE9"}, u"/z-\uFFFD"_s, ""},
        LossyCase{"real_replacement_character", {"/r-\xEF\xBF\xBD"}, u"/r-\uFFFD"_s, "/r-\xEF\xBF\xBD"},
        LossyCase{"utf8_untouched", {"/Gr\xC3\xBC\xC3\x9F" "e"}, u"/Grüße"_s, ""}),
    vt::test::LabelOf());

TEST(FileSystem, FailuresCarryTheSystemsReason) {
  QFile file;
  const Result<void> opened = OpenFile(file, QStringLiteral("/no/such/folder/x"), QIODevice::ReadOnly);
  EXPECT_FALSE(opened);
  EXPECT_EQ(opened.Reason(), SystemErrorText(ENOENT));
  const Result<void> written = WriteFileReplacing(QStringLiteral("/no/such/folder/x"), "bytes");
  EXPECT_FALSE(written);
  EXPECT_EQ(written.Reason(), SystemErrorText(ENOENT));
  int why = 0;
  // /dev/null exists but is not a folder, so the reason is ENOTDIR rather than ENOENT.
  EXPECT_FALSE(MakePath(QStringLiteral("/dev/null/sub"), &why));
  EXPECT_EQ(why, ENOTDIR);
  // A single name of 5000 characters is over the system's limits for a name and for a whole path,
  // so the call fails before it matters whether such a file exists.
  const QString tooLong = QStringLiteral("/") + QString(5000, u'x');
  EXPECT_EQ(StatPath(tooLong).Error, ENAMETOOLONG);
}

}  // namespace
