// Naming and overwrite handling against a real temporary folder, answered by the scripted
// front end.
#include "conversion/output_resolver.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "core/message_table.h"
#include "support/scripted_front_end.h"

namespace vt::conversion {
namespace {

using core::TReplaceAction;
using Verdict = ResolvedOutput::Verdict;

// Gives each test a temporary folder of its own with an output folder in it. The overwrite mode
// that counts is the one in m_state, which the tests set directly; m_state and m_items live
// through all Resolve calls of a test, as they would through a run.
class OutputResolverTest : public testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running, so no test works on a folder that
    // was not created.
    ASSERT_TRUE(m_dir.isValid());
    m_out = m_dir.filePath("out");
    ASSERT_TRUE(QDir().mkpath(m_out));
    m_options.DestFolders = {m_out};
  }
  // Creates the missing parent folders too, which lets a test make a folder by writing a file into
  // it. The file is closed on return, so its bytes are there for the resolver to see.
  QString Write(const QString& path, const QByteArray& bytes = "old") {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
  }
  static QByteArray Read(const QString& path) {
    QFile f(path);
    // The marker keeps a file that is gone apart from one that is empty.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
  }
  // Splits the path after its last slash, so FileDir keeps the slash: src/Song.wav gives a folder
  // ending in src/ and the name Song.wav. The item also joins m_items, the run's list of sources,
  // so each call adds one more file that must not be overwritten. Nothing is written to disk; a
  // test that needs the source to exist calls Write. The return is a copy, which stays valid when
  // the vector grows.
  core::AudioFileItem Item(const QString& path) {
    core::AudioFileItem item;
    item.FilePath = path;
    item.FileDir = path.left(path.lastIndexOf(u'/') + 1);
    item.FileName = path.mid(path.lastIndexOf(u'/') + 1);
    m_items.push_back(item);
    return item;
  }
  ResolvedOutput Resolve(const core::AudioFileItem& item) {
    // The state is shared between calls, and this is how an answer for all files given to one item
    // reaches the next.
    return ResolveOutput(item, m_items, m_options, m_state, m_frontEnd);
  }

  QTemporaryDir m_dir;
  QString m_out;
  core::ConversionOptions m_options;
  RunState m_state;
  test::ScriptedFrontEnd m_frontEnd;
  std::vector<core::AudioFileItem> m_items;
};

TEST_F(OutputResolverTest, NoConflictGoesOnWithoutAQuestion) {
  const auto r = Resolve(Item(m_dir.filePath("src/Song.wav")));
  EXPECT_EQ(r.Outcome, Verdict::Go);
  EXPECT_EQ(r.Folder, m_out + "/");
  EXPECT_EQ(r.Name, "Song.mp3");
  EXPECT_TRUE(m_frontEnd.Questions.empty());
}

TEST_F(OutputResolverTest, RenameTakesTheFirstFreeNumberAndStartsAtOneForEachItem) {
  Write(m_out + "/Song.mp3");
  Write(m_out + "/Song(1).mp3");
  Write(m_out + "/Other.mp3");
  m_state.OverwriteMode = core::OverwriteMode::Rename;
  // Song.mp3 and Song(1).mp3 are taken, so 2 is the first free number. The next item begins again
  // at 1 and does not go on with 3.
  EXPECT_EQ(Resolve(Item(m_dir.filePath("src/Song.wav"))).Name, "Song(2).mp3");
  EXPECT_EQ(Resolve(Item(m_dir.filePath("src/Other.ogg"))).Name, "Other(1).mp3");
}

TEST_F(OutputResolverTest, SkipAllLeavesTheExistingFileByteForByte) {
  const QString existing = Write(m_out + "/Song.mp3", "keep me");
  m_state.OverwriteMode = core::OverwriteMode::Skip;
  EXPECT_EQ(Resolve(Item(m_dir.filePath("src/Song.wav"))).Outcome, Verdict::Skip);
  EXPECT_EQ(Read(existing), "keep me");
  // A skip chosen for the whole run is silent, unlike one that comes from a refusal or from having
  // nobody to ask.
  EXPECT_TRUE(m_frontEnd.Messages.empty());
}

// Replace leaves the old file whole where it is: only the finished output takes its name.
TEST_F(OutputResolverTest, ReplaceLeavesTheExistingFileInPlace) {
  const QString existing = Write(m_out + "/Song.mp3", "old output");
  m_state.OverwriteMode = core::OverwriteMode::Replace;
  const ResolvedOutput output = Resolve(Item(m_dir.filePath("src/Song.wav")));
  EXPECT_EQ(output.Outcome, Verdict::Go);
  // The verdict alone does not say that a file is in the way; this flag carries it to whoever puts
  // the finished output in place.
  EXPECT_TRUE(output.ReplaceExisting);
  EXPECT_EQ(Read(existing), "old output");
  // Hidden files are listed too, so a copy set aside under a dotted name would show up here.
  EXPECT_EQ(QDir(m_out).entryList(QDir::Files | QDir::Hidden), QStringList{"Song.mp3"});
  EXPECT_TRUE(m_frontEnd.Messages.empty());
}

// What an earlier version kept aside and never put back is found again before the name is
// looked at, so Skip keeps it rather than converting anew beside it.
TEST_F(OutputResolverTest, AnOldOutputKeptAsideComesBackBeforeTheNameIsDecided) {
  // There is no Song.mp3 at this point. If the name were judged before the kept file is moved
  // back, it would look free and the verdict would be Go.
  Write(m_out + "/.Song.mp3.replaced", "kept aside");
  m_state.OverwriteMode = core::OverwriteMode::Skip;
  EXPECT_EQ(Resolve(Item(m_dir.filePath("src/Song.wav"))).Outcome, Verdict::Skip);
  EXPECT_EQ(Read(m_out + "/Song.mp3"), "kept aside");
  EXPECT_FALSE(QFile::exists(m_out + "/.Song.mp3.replaced"));
}

// Without a terminal to answer on, the skip is said among the item's own messages.
TEST_F(OutputResolverTest, AskWithoutAnyoneToAnswerSkipsWithAWarning) {
  Write(m_out + "/Song.mp3");
  // The mode is left as it starts, so the existing file leads to the question that cannot be put.
  m_frontEnd.CanAsk = false;
  EXPECT_EQ(Resolve(Item(m_dir.filePath("src/Song.wav"))).Outcome, Verdict::Skip);
  EXPECT_TRUE(m_frontEnd.Questions.empty());
  ASSERT_EQ(m_frontEnd.Messages.size(), 1u);
  EXPECT_EQ(m_frontEnd.Messages[0].Text,
            core::Message(core::MessageId::ReplaceNotAsked).arg(m_out + "/Song.mp3"));
}

TEST_F(OutputResolverTest, AnExistingFileThatCannotBeDeletedIsWarnedAboutAndSkipped) {
  // A non-empty folder of the output's name cannot be removed as a file.
  Write(m_out + "/Song.mp3/inside");
  m_state.OverwriteMode = core::OverwriteMode::Replace;
  EXPECT_EQ(Resolve(Item(m_dir.filePath("src/Song.wav"))).Outcome, Verdict::Skip);
  ASSERT_EQ(m_frontEnd.Messages.size(), 1u);
  EXPECT_EQ(m_frontEnd.Messages[0].Text,
            core::Message(core::MessageId::CannotDeleteFile).arg(m_out + "/Song.mp3"));
}

// The destination is the source's own folder and the extension is the same, so the output name
// falls on the source file.
TEST_F(OutputResolverTest, TheSourceItselfIsNeverReplaced) {
  m_options.DestFolders = {m_dir.filePath("src")};
  const QString source = Write(m_dir.filePath("src/Song.mp3"), "source");
  m_state.OverwriteMode = core::OverwriteMode::Replace;
  EXPECT_EQ(Resolve(Item(source)).Outcome, Verdict::Skip);
  EXPECT_EQ(Read(source), "source");
  ASSERT_EQ(m_frontEnd.Messages.size(), 1u);
  EXPECT_EQ(m_frontEnd.Messages[0].Text, core::Message(core::MessageId::OutputIsSource).arg(source));
  // Asked, the Replace answer is refused the same way; Rename picks a free name beside it.
  m_state.OverwriteMode = core::OverwriteMode::Ask;
  // The scripted answers are used up in order, one for each question: the first Resolve below gets
  // Replace, the second Rename.
  m_frontEnd.Answers = {TReplaceAction::raReplace, TReplaceAction::raRename};
  // Takes the listed item again, as another call of Item would add the source to the list a second
  // time.
  EXPECT_EQ(Resolve(m_items[0]).Outcome, Verdict::Skip);
  const auto renamed = Resolve(m_items[0]);
  EXPECT_EQ(renamed.Outcome, Verdict::Go);
  EXPECT_EQ(renamed.Name, "Song(1).mp3");
  EXPECT_EQ(Read(source), "source");
}

TEST_F(OutputResolverTest, ALaterSourceOfTheRunIsNeverReplacedEither) {
  const auto first = Item(m_dir.filePath("src/Song.wav"));
  const QString laterSource = Write(m_out + "/Song.mp3", "later source");
  // Called only to put the file on the run's list; without it Song.mp3 would be an ordinary old
  // output and Replace would be allowed.
  Item(laterSource);
  m_state.OverwriteMode = core::OverwriteMode::Replace;
  EXPECT_EQ(Resolve(first).Outcome, Verdict::Skip);
  EXPECT_EQ(Read(laterSource), "later source");
  // Said as it is: the file is another item's source, not this one's.
  ASSERT_EQ(m_frontEnd.Messages.size(), 1u);
  EXPECT_EQ(m_frontEnd.Messages[0].Text, core::Message(core::MessageId::OutputIsOtherSource).arg(laterSource));
}

TEST_F(OutputResolverTest, AskAnswersAndTheirAllVariants) {
  Write(m_out + "/a.mp3");
  Write(m_out + "/b.mp3");
  Write(m_out + "/c.mp3");
  const auto a = Item(m_dir.filePath("src/a.wav"));
  const auto b = Item(m_dir.filePath("src/b.wav"));
  const auto c = Item(m_dir.filePath("src/c.wav"));
  m_frontEnd.Answers = {TReplaceAction::raSkip, TReplaceAction::raSkipAll};
  EXPECT_EQ(Resolve(a).Outcome, Verdict::Skip);
  // A plain Skip holds for this one file and leaves the mode at Ask, so b is asked about as well.
  EXPECT_EQ(m_state.OverwriteMode, core::OverwriteMode::Ask);
  EXPECT_EQ(Resolve(b).Outcome, Verdict::Skip);
  EXPECT_EQ(m_state.OverwriteMode, core::OverwriteMode::Skip);
  EXPECT_EQ(Resolve(c).Outcome, Verdict::Skip);  // no further question
  EXPECT_EQ(m_frontEnd.Questions, (std::vector<QString>{m_out + "/a.mp3", m_out + "/b.mp3"}));
  // The answer for all files changes the state of the run, not the user's options.
  EXPECT_EQ(m_options.OverwritingOption, core::OverwriteMode::Ask);

  // Undoes the previous answer for all files so that the next one is really asked for.
  m_state.OverwriteMode = core::OverwriteMode::Ask;
  m_frontEnd.Answers = {TReplaceAction::raRenameAll};
  // a.mp3 is still there from the start of the test, so the first free name carries the number 1.
  EXPECT_EQ(Resolve(a).Name, "a(1).mp3");
  EXPECT_EQ(m_state.OverwriteMode, core::OverwriteMode::Rename);

  m_state.OverwriteMode = core::OverwriteMode::Ask;
  m_frontEnd.Answers = {TReplaceAction::raReplaceAll};
  EXPECT_EQ(Resolve(b).Outcome, Verdict::Go);
  EXPECT_EQ(m_state.OverwriteMode, core::OverwriteMode::Replace);
  EXPECT_TRUE(QFile::exists(m_out + "/b.mp3"));  // until the new output takes its name

  m_state.OverwriteMode = core::OverwriteMode::Ask;
  m_frontEnd.Answers = {TReplaceAction::raCancel};
  // Cancel ends the whole run, which is why it has a verdict apart from Skip.
  EXPECT_EQ(Resolve(c).Outcome, Verdict::Stop);
  EXPECT_TRUE(QFile::exists(m_out + "/c.mp3"));
}

TEST_F(OutputResolverTest, PreservedTreeIsCreatedWithAllLevels) {
  m_options.PreserveDirStruct = true;
  // The part of the source folder below this prefix is rebuilt under the output folder: M/B/C/
  // without M/ leaves B/C/.
  m_state.CommonSourceDir = m_dir.filePath("M") + "/";
  const auto r = Resolve(Item(m_dir.filePath("M/B/C/4.wav")));
  EXPECT_EQ(r.Outcome, Verdict::Go);
  EXPECT_EQ(r.Folder, m_out + "/B/C/");
  EXPECT_TRUE(QFileInfo(r.Folder).isDir());
}

TEST_F(OutputResolverTest, AFolderThatCannotBeCreatedIsWarnedAboutAndSkipped) {
  m_options.PreserveDirStruct = true;
  m_state.CommonSourceDir = m_dir.filePath("M") + "/";
  // A plain file named B stands where the first level of B/C/ is needed, so the tree cannot be
  // made.
  Write(m_out + "/B", "a file where a folder should be");
  EXPECT_EQ(Resolve(Item(m_dir.filePath("M/B/C/4.wav"))).Outcome, Verdict::Skip);
  ASSERT_EQ(m_frontEnd.Messages.size(), 1u);
  EXPECT_EQ(m_frontEnd.Messages[0].Kind, core::MessageKind::Warning);
  // The message names the whole folder that was wanted, not the level that failed.
  EXPECT_EQ(m_frontEnd.Messages[0].Text,
            core::Message(core::MessageId::CannotCreateDirectory).arg(m_out + "/B/C/"));
}

}  // namespace
}  // namespace vt::conversion
