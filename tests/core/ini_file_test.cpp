#include <gtest/gtest.h>

#include "support/test_label.h"

#include <QByteArray>
#include <QString>

#include "core/file_name_bytes.h"
#include "core/ini_file.h"
#include "core/preferences.h"

namespace {

using namespace vt::core;
using namespace Qt::StringLiterals;

// The file's bytes in UTF-16 little-endian with its mark, code unit by code unit, so that a lone
// surrogate goes in as it is.
QByteArray Utf16Units(const QString& text) {
  QByteArray bytes("\xFF\xFE", 2);
  for (const QChar c : text) {
    bytes.append(static_cast<char>(c.unicode() & 0xFF));
    bytes.append(static_cast<char>(c.unicode() >> 8));
  }
  return bytes;
}

// A folder value read from a file and another one saved into it: the bytes of a name that is not
// UTF-8 are read and written as they are, in a hand-written UTF-8 file too, and what is valid
// UTF-8 stays byte for byte as it was.
struct FolderValueCase {
  const char* label;
  QByteArray file;      // holds DestFolders=<stored>
  QByteArray stored;    // the value's bytes in the file
  QByteArray saved;     // the bytes of the folder saved over it
  QByteArray expected;  // the file afterwards
};
void PrintTo(const FolderValueCase& c, std::ostream* os) { *os << c.label; }

class FolderValueTest : public testing::TestWithParam<FolderValueCase> {};

TEST_P(FolderValueTest, KeepsTheBytes) {
  const FolderValueCase& c = GetParam();
  IniFile file = IniFile::FromBytes(c.file);
  const std::optional<QString> read = file.Value(u"Preferences"_s, u"DestFolders"_s);
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(EncodeFileName(*read), c.stored) << DisplayFileName(*read).toStdString();
  EXPECT_EQ(file.ToBytes(), c.file) << "unchanged file written back otherwise";

  file.SetValue(u"Preferences"_s, u"DestFolders"_s, DecodeFileName(c.saved));
  EXPECT_EQ(file.ToBytes(), c.expected);
  const std::optional<QString> back = IniFile::FromBytes(file.ToBytes()).Value(u"Preferences"_s, u"DestFolders"_s);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(EncodeFileName(*back), c.saved) << DisplayFileName(*back).toStdString();
}

FolderValueCase Utf8Case(const char* label, const QByteArray& mark, const QByteArray& stored, const QByteArray& saved) {
  const QByteArray head = mark + "[Preferences]\r\nNote=Gr\xC3\xBC\xC3\x9F" "e \xE9\r\nDestFolders=";
  const QByteArray tail = "\r\nSeekWindow=1\r\n";
  return {label, head + stored + tail, stored, saved, head + saved + tail};
}

FolderValueCase Utf16Case(const char* label, const QByteArray& stored, const QByteArray& saved) {
  const QString head = u"[Preferences]\r\nNote=Grüße\r\nDestFolders="_s;
  const QString tail = u"\r\nSeekWindow=1\r\n"_s;
  return {label, Utf16Units(head + DecodeFileName(stored) + tail), stored, saved,
          Utf16Units(head + DecodeFileName(saved) + tail)};
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FolderValueTest,
    testing::Values(
        Utf8Case("utf8_latin1_name", "", "/m/Ziel-\xE9", "/m/Neu-\xE9\xFF"),
        Utf8Case("utf8_valid_name", "", "/m/Gr\xC3\xBC\xC3\x9F" "e", "/m/Stra\xC3\x9F" "e/\xE2\x82\xAC"),
        Utf8Case("utf8_mixed_name", "", "/m/Caf\xC3\xA9-\xE9", "/m/\xC3\xA9-\xE9;\"/n;\xFF\""),
        Utf8Case("utf8_cut_sequence", "", "/m/\xC3", "/m/\xE2\x82"),
        Utf8Case("utf8_bytes_like_a_replacement", "", "/m/\xEF\xBF\xBD", "/m/\xED\xA0\x80"),
        Utf8Case("utf8_with_mark_latin1", "\xEF\xBB\xBF", "/m/Ziel-\xE9", "/m/Neu-\xFC"),
        Utf16Case("utf16_latin1_name", "/m/Ziel-\xE9", "/m/Neu-\xE9\xFF"),
        Utf16Case("utf16_valid_name", "/m/Gr\xC3\xBC\xC3\x9F" "e", "/m/Stra\xC3\x9F" "e")),
    vt::test::LabelOf());

// A hand-written UTF-8 preferences file (no FF FE mark) with a destination that is not UTF-8:
// the list of folders holds that folder's bytes.
TEST(IniFile, HandWrittenDestinationFolderIsThatFolder) {
  const IniFile file = IniFile::FromBytes("[Preferences]\nDestFolders=/m/Ziel-\xE9;\"/m/a;\xFC\"\n");
  const QStringList folders = DecodeDestFolders(file.Value(u"Preferences"_s, u"DestFolders"_s).value_or(QString()));
  ASSERT_EQ(folders.size(), 2);
  EXPECT_EQ(EncodeFileName(folders[0]), QByteArray("/m/Ziel-\xE9"));
  EXPECT_EQ(EncodeFileName(folders[1]), QByteArray("/m/a;\xFC"));
}

}  // namespace
