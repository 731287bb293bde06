/*
 * Checks how a path is split into folder and file name, how a missing trailing slash is added, and
 * which file names count as supported audio. The split and the extension check are table-driven:
 * each table row becomes its own test, named by the lambda passed last. The paths are plain
 * literals, and no test here creates a file for them.
 */
#include <gtest/gtest.h>

#include "tests/support/qt_printers.h"

#include <cctype>
#include <string>

#include "core/file_path.h"
#include "core/supported_audio_file.h"

using namespace vt::core;

namespace {

struct PathCase {
  const char* label;
  const char* path;
  const char* name;
  const char* folder;
};

class FilePathTest : public testing::TestWithParam<PathCase> {};

TEST_P(FilePathTest, SplitsAtTheLastSlash) {
  const QString path = QString::fromUtf8(GetParam().path);
  EXPECT_EQ(FileNameOfPath(path), QString::fromUtf8(GetParam().name));
  EXPECT_EQ(FolderOfPath(path), QString::fromUtf8(GetParam().folder));
  // The two parts must rebuild the path exactly, so the slash belongs to the folder: "/a" gives
  // "/" and "a", and "a.mp3" gives an empty folder.
  EXPECT_EQ(FolderOfPath(path) + FileNameOfPath(path), path);
}

INSTANTIATE_TEST_SUITE_P(Cases, FilePathTest, testing::Values(
    PathCase{"absolute", "/music/a.mp3", "a.mp3", "/music/"},
    PathCase{"colon_is_ordinary", "/m/C:b:c.ogg", "C:b:c.ogg", "/m/"},
    PathCase{"backslash_is_ordinary", "/m/a\\b.wav", "a\\b.wav", "/m/"},
    PathCase{"no_slash", "a.mp3", "a.mp3", ""},
    PathCase{"root_file", "/a", "a", "/"},
    PathCase{"trailing_slash", "/m/sub/", "", "/m/sub/"}),
    [](const auto& p) { return std::string(p.param.label); });

TEST(WithTrailingSlash, AddsOneOnlyWhenMissing) {
  EXPECT_EQ(WithTrailingSlash(QStringLiteral("/m")), QStringLiteral("/m/"));
  EXPECT_EQ(WithTrailingSlash(QStringLiteral("/m/")), QStringLiteral("/m/"));
  // An empty path stays empty, since adding a slash would turn it into the root folder.
  EXPECT_EQ(WithTrailingSlash(QString()), QString());
}

// The two flags are the results expected with the second argument true and false; they differ only
// in the .wma rows.
struct SupportedCase {
  const char* name;
  bool withWma;
  bool withoutWma;
};

class IsSupportedAudioFileTest : public testing::TestWithParam<SupportedCase> {};

TEST_P(IsSupportedAudioFileTest, AcceptsTheKnownExtensions) {
  const QString name = QString::fromUtf8(GetParam().name);
  EXPECT_EQ(IsSupportedAudioFile(name, true), GetParam().withWma) << GetParam().name;
  EXPECT_EQ(IsSupportedAudioFile(name, false), GetParam().withoutWma) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(Cases, IsSupportedAudioFileTest, testing::Values(
    SupportedCase{"a.mp3", true, true}, SupportedCase{"b.OGG", true, true},
    SupportedCase{"c.Wav", true, true}, SupportedCase{"d.aac", true, true},
    SupportedCase{"e.mp4", true, true}, SupportedCase{"f.M4A", true, true},
    SupportedCase{"g.m4b", true, true}, SupportedCase{"h.wma", true, false},
    SupportedCase{"H.WMA", true, false}, SupportedCase{"notes.txt", false, false},
    SupportedCase{"mp3", false, false}, SupportedCase{"a.mp3.txt", false, false},
    SupportedCase{"a.txt.mp3", true, true}, SupportedCase{".mp3", true, true},
    SupportedCase{"a.mp3 ", false, false}, SupportedCase{"/dir.mp3/file", false, false},
    SupportedCase{"a.flac", false, false}),
    [](const auto& p) {
      std::string label;
      // GoogleTest names may hold only letters, digits and underscores. The cast matters because
      // isalnum is undefined for negative char values.
      for (const char c : std::string(p.param.name)) label += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      // The index keeps names unique even if two file names reduce to the same label: "a.mp3 "
      // becomes a_mp3__14.
      return label + "_" + std::to_string(p.index);
    });

}  // namespace
