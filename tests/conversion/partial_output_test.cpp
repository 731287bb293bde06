// The partial files outputs are written into, their end, and the tidying of what ended runs
// left, against a real temporary folder.
#include "conversion/partial_output.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <optional>

#include <sys/wait.h>
#include <unistd.h>

#include "core/file_system.h"
#include "tests/support/test_label.h"

namespace vt::conversion {
namespace {

// Handing the path back lets a caller build the name, fill the file and keep the path in one
// expression. The bytes are on disk by the time the caller goes on, because the QFile is
// destroyed, and so flushed and closed, on return.
QString Write(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  EXPECT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
  f.write(bytes);
  return path;
}

// A missing file reads as "<missing>" rather than as empty bytes, so a comparison tells a file
// that was never put in place from one that is there but empty.
QByteArray Read(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// A process id that has certainly ended: a child that has been waited for.
qint64 EndedPid() {
  const pid_t child = ::fork();
  // The child leaves through _exit so that it doesn't run the exit handlers or flush the buffers
  // it inherited from the test program.
  if (child == 0) ::_exit(0);
  int status = 0;
  ::waitpid(child, &status, 0);
  // The wait has to come before the number is used: until then the child is a zombie, and its
  // process id still counts as existing.
  return child;
}

// Hidden is needed because the names under test start with a dot. The sort goes by character code,
// so '.' comes before 'E', an order the expected list in the tidying test relies on.
QStringList Entries(const QString& folder) {
  QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
  names.sort();
  return names;
}

TEST(PartialOutputTest, TheNameIsHiddenOursAndNamesTheProcess) {
  const QString name = PartialFileName("Song.mp3");
  EXPECT_TRUE(name.startsWith(".Song.mp3.vtpart-"));
  const auto owner = PartialFileOwner(name);
  ASSERT_TRUE(owner.has_value());
  EXPECT_EQ(owner->Host, core::HostName());
  EXPECT_EQ(owner->Pid, ::getpid());
  // A name near the limit is shortened so that the partial file can still be made.
  const QString longName = QString(250, u'x') + ".mp3";
  // The name is already 254 bytes long, and the leading dot alone would make it 255, leaving no
  // room for the marker, the host and the process id.
  const QString shortened = PartialFileName(longName);
  // The limit counts bytes of the encoded name, not QString characters.
  EXPECT_LE(shortened.toUtf8().size(), 255);
  // The cut must fall on the song's name and not on the tail, or the owner could no longer be read
  // back.
  EXPECT_EQ(PartialFileOwner(shortened)->Pid, ::getpid());
  QTemporaryDir dir;
  EXPECT_TRUE(QFile(dir.filePath(shortened)).open(QIODevice::WriteOnly));
}

TEST(PartialOutputTest, OtherNamesHaveNoOwner) {
  // Tidying deletes files, so the owner is read strictly. The names lack the marker, the host and
  // number, the number alone or the leading dot, or carry a number with a trailing letter, a zero
  // or a sign.
  for (const char* name : {"Song.mp3", ".Song.mp3", ".Song.mp3.vtpart-", ".Song.mp3.vtpart-host-",
                           ".Song.mp3.vtpart-host-12x", "Song.mp3.vtpart-host-12", ".Song.mp3.vtpart-host-0", ".Song.mp3.vtpart-host-+3"}) {
    EXPECT_FALSE(PartialFileOwner(name).has_value()) << name;
  }
}

struct CommitCase {
  const char* label;
  bool existing;  // a file of the final name is there before
  bool replace;
  std::optional<CommitStatus> status;  // nullopt: done
  const char* finalContent;
};

class CommitPartialTest : public testing::TestWithParam<CommitCase> {};

TEST_P(CommitPartialTest, GivesTheFinalNameOnlyWhenAllowed) {
  const CommitCase& c = GetParam();
  QTemporaryDir dir;
  const QString final = dir.filePath("Song.mp3");
  if (c.existing) Write(final, "old");
  const QString partial = Write(dir.filePath(PartialFileName("Song.mp3")), "new");
  const auto committed = CommitPartial(partial, final, c.replace);
  // Error() is asked for only after a failure; a success becomes an empty optional, which is how
  // the table writes "done".
  EXPECT_EQ(committed.Ok() ? std::nullopt : std::optional(committed.Error().Status), c.status);
  EXPECT_EQ(Read(final), c.finalContent);
  // The partial file is gone after success and refusal alike: renamed in the one case, deleted in
  // the other.
  EXPECT_FALSE(QFile::exists(partial));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CommitPartialTest,
    testing::Values(CommitCase{"free", false, false, std::nullopt, "new"},
                    CommitCase{"free_replace", false, true, std::nullopt, "new"},
                    CommitCase{"taken_meanwhile", true, false, CommitStatus::NameTaken, "old"},
                    CommitCase{"replaced", true, true, std::nullopt, "new"}),
    vt::test::LabelOf());

TEST(PartialOutputTest, ThePartialFileIsRemovedWhenTheNameCannotBeReplaced) {
  QTemporaryDir dir;
  // A non-empty folder of the final name cannot be renamed over.
  ASSERT_TRUE(QDir(dir.path()).mkpath("Song.mp3/inside"));
  const QString partial = Write(dir.filePath(PartialFileName("Song.mp3")), "new");
  // Replacing is allowed here, so the refusal can come only from the system when it tries the
  // rename.
  const auto committed = CommitPartial(partial, dir.filePath("Song.mp3"), true);
  ASSERT_FALSE(committed.Ok());
  EXPECT_EQ(committed.Error().Status, CommitStatus::CannotReplace);
  EXPECT_NE(committed.Error().Error, 0);
  EXPECT_EQ(committed.Reason(), core::SystemErrorText(committed.Error().Error));
  EXPECT_FALSE(QFile::exists(partial));
  EXPECT_TRUE(QFileInfo(dir.filePath("Song.mp3")).isDir());
}

TEST(PartialOutputTest, TidyingRemovesOnlyPartialFilesOfEndedProcessesOfThisMachine) {
  QTemporaryDir dir;
  const QString host = core::HostName();
  const QString ended = QString::number(EndedPid());
  const QString mine = QString::number(::getpid());
  const QString parent = QString::number(::getppid());  // alive, another process
  Write(dir.filePath(".A.mp3.vtpart-" + host + "-" + ended), "stale");
  Write(dir.filePath(".B.mp3.vtpart-" + host + "-" + mine), "being written by us");
  Write(dir.filePath(".C.mp3.vtpart-" + host + "-" + parent), "being written by another run");
  Write(dir.filePath(".D.mp3.vtpart-other-machine-" + ended), "another machine's");
  Write(dir.filePath("E.mp3.vtpart-" + host + "-" + ended), "not hidden: not ours");
  Write(dir.filePath(".F.mp3.part"), "another program's");
  TidyOutputFolder(dir.path());
  // Only .A meets all the conditions: hidden, marked, this host, an ended process. Each of the
  // others fails at least one and must still be there.
  EXPECT_EQ(Entries(dir.path()),
            (QStringList{".B.mp3.vtpart-" + host + "-" + mine, ".C.mp3.vtpart-" + host + "-" + parent,
                         ".D.mp3.vtpart-other-machine-" + ended, ".F.mp3.part",
                         "E.mp3.vtpart-" + host + "-" + ended}));
}

TEST(PartialOutputTest, TidyingPutsBackOldOutputsKeptAsideWhoseNameIsFree) {
  QTemporaryDir dir;
  Write(dir.filePath(".Lost.mp3.replaced"), "lost");
  Write(dir.filePath(".Lost2.ogg.replaced1"), "lost too");
  Write(dir.filePath(".Here.mp3.replaced"), "old");
  Write(dir.filePath("Here.mp3"), "newer");
  // The final name is what remains without the leading dot and the ".replaced" ending with its
  // optional number: ".Lost2.ogg.replaced1" goes back to "Lost2.ogg", keeping the 2 that belongs
  // to the name.
  TidyOutputFolder(dir.path());
  EXPECT_EQ(Read(dir.filePath("Lost.mp3")), "lost");
  EXPECT_EQ(Read(dir.filePath("Lost2.ogg")), "lost too");
  EXPECT_EQ(Read(dir.filePath("Here.mp3")), "newer");
  // With its name taken, the old output stays where it is, so neither content is lost.
  EXPECT_EQ(Read(dir.filePath(".Here.mp3.replaced")), "old");
}

}  // namespace
}  // namespace vt::conversion
