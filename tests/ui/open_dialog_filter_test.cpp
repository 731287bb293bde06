// The Add File(s) dialog's filters: the descriptions as shown, patterns for every letter case.
#include <gtest/gtest.h>

#include <QRegularExpression>

#include "ui/open_dialog_filter.h"

namespace {

using namespace Qt::StringLiterals;

TEST(OpenDialogFilter, DescriptionsInOrderWithWindowsMediaOnlyWhenSupported) {
  const QStringList with = vt::ui::OpenDialogFilters(true);
  const QStringList without = vt::ui::OpenDialogFilters(false);
  // Fatal, because the indexed checks below would read past the end of a shorter list.
  ASSERT_EQ(with.size(), 7);
  ASSERT_EQ(without.size(), 6);
  // A letter becomes a bracket pair and a digit stays as it is, so mp3 turns into [mM][pP]3.
  EXPECT_TRUE(with[0].startsWith(u"All Supported Formats (*.[mM][pP]3 *.[oO][gG][gG] *.[wW][mM][aA] "_s));
  // Without support, the format must also leave the combined first filter, not just lose its own
  // entry.
  EXPECT_FALSE(without[0].contains(u"[wW][mM][aA]"_s));
  EXPECT_TRUE(with[3].startsWith(u"Windows Media Audio (*.wma) ("_s));
  EXPECT_TRUE(with[4].startsWith(u"Advanced Audio Coding (*.aac;*.mp4;*.m4a;*.m4b) ("_s));
  // The pattern in use is the last bracket, a bare *, which also matches names without a dot.
  EXPECT_EQ(with.last(), u"All Files (*.*) (*)"_s);
}

struct CaseMatch {
  const char* pattern;
  const char* name;
  bool matches;
};
class AnyCasePatternTest : public testing::TestWithParam<CaseMatch> {};

TEST_P(AnyCasePatternTest, MatchesEveryLetterCase) {
  const QString pattern = vt::ui::AnyCasePattern(QString::fromLatin1(GetParam().pattern));
  // Wildcards as a file dialog reads them: case-sensitive, as on a Linux file system.
  const QRegularExpression re(QRegularExpression::wildcardToRegularExpression(pattern));
  // The converted wildcard is anchored at both ends, so *.ogg rejects song.ogg.txt. A failure
  // prints the expanded pattern, not the one in the case.
  EXPECT_EQ(re.match(QString::fromLatin1(GetParam().name)).hasMatch(), GetParam().matches) << qPrintable(pattern);
}
INSTANTIATE_TEST_SUITE_P(Cases, AnyCasePatternTest,
                         testing::Values(CaseMatch{"*.mp3", "song.mp3", true}, CaseMatch{"*.mp3", "SONG.MP3", true},
                                         CaseMatch{"*.mp3", "Song.Mp3", true}, CaseMatch{"*.m4b", "book.M4B", true},
                                         CaseMatch{"*.mp3", "song.mp4", false},
                                         CaseMatch{"*.ogg", "song.ogg.txt", false}));

}  // namespace
