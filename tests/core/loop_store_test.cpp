// The per-user loop store: a loop comes back in a later run for the same, unchanged file
// (names that are not UTF-8 too), not for a file changed since; the switch turns it off for
// later runs without losing what was kept; the oldest loops go beyond the capacity; a store
// file that is not ours is moved aside rather than written over.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include "core/file_name_bytes.h"
#include "core/file_system.h"
#include "core/loop_store.h"

namespace vt::core {
using namespace Qt::StringLiterals;
namespace {

class LoopStoreTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_dir.isValid());
    m_paths = {m_dir.filePath(QStringLiteral("data/Brenvik/Velotune Pro/Loops.json")),
               m_dir.filePath(QStringLiteral("config/Brenvik/Velotune Pro/Practice.ini"))};
  }
  QString Song(const QString& name, const QByteArray& bytes = "RIFF....") {
    const QString path = m_dir.filePath(name);
    QFile file;
    EXPECT_TRUE(OpenFile(file, path, QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    return path;
  }
  // A store as a later run of the program sees it.
  [[nodiscard]] LoopStore NextRun(int capacity = LoopStore::kDefaultCapacity) const { return LoopStore(m_paths, capacity); }

  QTemporaryDir m_dir;
  LoopStorePaths m_paths;
};

TEST_F(LoopStoreTest, ALoopComesBackInALaterRunForTheSameFile) {
  const QString plain = Song(QStringLiteral("Etude.wav"));
  const QString latin1 = Song(DecodeFileName(QByteArrayView("Caf\xe9 \xe0 Paris.mp3")));
  const LoopPoints first{1.25, 3.5, true};
  const LoopPoints second{0, 61.75, false};
  ASSERT_TRUE(NextRun().Remember(plain, first));
  ASSERT_TRUE(NextRun().Remember(latin1, second));
  EXPECT_EQ(NextRun().Find(plain), first);
  EXPECT_EQ(NextRun().Find(latin1), second);
  // The same file by another way of writing its path.
  EXPECT_EQ(NextRun().Find(m_dir.path() + QStringLiteral("/./Etude.wav")), first);
  EXPECT_EQ(NextRun().Find(Song(QStringLiteral("Other.wav"))), std::nullopt);
  // A cleared loop is forgotten.
  ASSERT_TRUE(NextRun().Remember(plain, LoopPoints{}));
  EXPECT_EQ(NextRun().Find(plain), std::nullopt);
  EXPECT_EQ(NextRun().Find(latin1), second);
  EXPECT_TRUE(RemoveFile(latin1));  // Qt's own clean-up cannot name it
}

TEST_F(LoopStoreTest, AStoreInAFolderWhoseNameIsNotUtf8StaysInThatFolder) {
  const QString folder = m_dir.path() + DecodeFileName(QByteArrayView("/Daten-\xe9t\xe9"));
  m_paths = {folder + QStringLiteral("/data/Loops.json"), folder + QStringLiteral("/config/Practice.ini")};
  const QString path = Song(QStringLiteral("Etude.wav"));
  ASSERT_TRUE(NextRun().Remember(path, {1, 2, true}));
  ASSERT_TRUE(NextRun().SetEnabled(true));
  EXPECT_TRUE(StatPath(m_paths.Loops).IsRegularFile);
  EXPECT_TRUE(StatPath(m_paths.Switch).IsRegularFile);
  EXPECT_EQ(NextRun().Find(path), (LoopPoints{1, 2, true}));
  ASSERT_TRUE(NextRun().SetEnabled(false));
  EXPECT_FALSE(NextRun().IsEnabled());
  // Qt's own clean-up cannot name them.
  for (const QString& file : {m_paths.Loops, m_paths.Switch}) EXPECT_TRUE(RemoveFile(file));
  for (const char* sub : {"/data", "/config", ""}) {
    EXPECT_EQ(::rmdir(EncodeFileName(folder + QString::fromLatin1(sub)).constData()), 0) << sub;
  }
}

TEST_F(LoopStoreTest, AFileChangedSinceGetsNoLoop) {
  struct Case {
    const char* Name;
    std::function<void(const QString&)> Change;
  };
  const Case cases[] = {
      {"grown by a byte", [](const QString& path) {
         QFile file;
         ASSERT_TRUE(OpenFile(file, path, QIODevice::WriteOnly | QIODevice::Append));
         file.write("x");
       }},
      {"same size, modified later", [](const QString& path) {
         const timespec times[2] = {{0, UTIME_OMIT}, {1'700'000'000, 123}};
         ASSERT_EQ(::utimensat(AT_FDCWD, EncodeFileName(path).constData(), times, 0), 0);
       }},
      {"deleted", [](const QString& path) { ASSERT_TRUE(RemoveFile(path)); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const QString path = Song(QString::fromLatin1(c.Name) + QStringLiteral(".wav"));
    ASSERT_TRUE(NextRun().Remember(path, {2, 4, true}));
    ASSERT_TRUE(NextRun().Find(path).has_value());
    c.Change(path);
    EXPECT_EQ(NextRun().Find(path), std::nullopt);
  }
  // A new loop for the changed file replaces the stale entry instead of piling up beside it.
  const QString path = Song(QStringLiteral("grown by a byte.wav"), "RIFF....more");
  ASSERT_TRUE(NextRun().Remember(path, {5, 6, false}));
  QByteArray json;
  ASSERT_TRUE(ReadWholeFile(m_paths.Loops, 1 << 20, json));
  EXPECT_EQ(json.count("grown%20by%20a%20byte.wav"), 1);
}

TEST_F(LoopStoreTest, TheSwitchTurnsTheStoreOffForLaterRunsAndKeepsWhatWasKept) {
  const QString path = Song(QStringLiteral("Etude.wav"));
  ASSERT_TRUE(NextRun().Remember(path, {1, 2, true}));
  QByteArray before;
  ASSERT_TRUE(ReadWholeFile(m_paths.Loops, 1 << 20, before));

  EXPECT_TRUE(NextRun().IsEnabled());
  ASSERT_TRUE(NextRun().SetEnabled(false));
  LoopStore off = NextRun();
  EXPECT_FALSE(off.IsEnabled());
  EXPECT_EQ(off.Find(path), std::nullopt);
  EXPECT_TRUE(off.Remember(path, {7, 8, true}));
  EXPECT_TRUE(off.Remember(Song(QStringLiteral("New.wav")), {7, 8, true}));
  QByteArray after;
  ASSERT_TRUE(ReadWholeFile(m_paths.Loops, 1 << 20, after));
  EXPECT_EQ(after, before) << "a store that is off wrote loops";

  ASSERT_TRUE(NextRun().SetEnabled(true));
  EXPECT_EQ(NextRun().Find(path), (LoopPoints{1, 2, true}));
}

TEST_F(LoopStoreTest, TheOldestLoopsGoBeyondTheCapacity) {
  QStringList paths;
  for (int i = 0; i < 5; ++i) {
    paths << Song(QStringLiteral("%1.wav").arg(i));
    ASSERT_TRUE(NextRun(3).Remember(paths.back(), {double(i), double(i) + 1, true}));
  }
  // Setting a kept loop again makes it the newest.
  ASSERT_TRUE(NextRun(3).Remember(paths[2], {2, 9, true}));
  ASSERT_TRUE(NextRun(3).Remember(Song(QStringLiteral("5.wav")), {5, 6, true}));
  const LoopStore store = NextRun(3);
  for (int i : {0, 1, 3}) EXPECT_EQ(store.Find(paths[i]), std::nullopt) << i;
  EXPECT_EQ(store.Find(paths[2]), (LoopPoints{2, 9, true}));
  EXPECT_EQ(store.Find(paths[4]), (LoopPoints{4, 5, true}));
}

TEST_F(LoopStoreTest, AStoreFileThatIsNotOursIsMovedAsideNotWrittenOver) {
  const QString path = Song(QStringLiteral("Etude.wav"));
  ASSERT_TRUE(MakePath(QFileInfo(m_paths.Loops).path()));
  const QByteArray foreign = "{\"loops\": [ truncated";
  ASSERT_TRUE(WriteFileReplacing(m_paths.Loops, foreign));
  EXPECT_EQ(NextRun().Find(path), std::nullopt);
  ASSERT_TRUE(NextRun().Remember(path, {1, 2, false}));
  QByteArray aside;
  ASSERT_TRUE(ReadWholeFile(m_paths.Loops + QStringLiteral(".unreadable"), 1 << 20, aside));
  EXPECT_EQ(aside, foreign);
  EXPECT_EQ(NextRun().Find(path), (LoopPoints{1, 2, false}));
}

TEST_F(LoopStoreTest, AFolderThatCannotBeMadeIsAReasonNotASilentLoss) {
  const QString path = Song(QStringLiteral("Etude.wav"));
  Song(QStringLiteral("data"));  // a file where the data folder should be: even root cannot
  const auto kept = NextRun().Remember(path, {1, 2, true});
  EXPECT_FALSE(kept.Ok());
  const QString& reason = kept.Reason();
  EXPECT_TRUE(reason.contains(QStringLiteral("Velotune Pro"))) << reason.toStdString();
  EXPECT_FALSE(reason.isEmpty());
}

TEST_F(LoopStoreTest, AFileWholeRecordComesBackAndTheLoopAloneLeavesTheRestAlone) {
  const QString path = Song(QStringLiteral("Etude.wav"));
  PracticeRecord record;
  record.Loop = {1, 2, true};
  record.Markers = {{0.5, QStringLiteral("Intro")}, {3.25, QStringLiteral("Verse")}};
  record.Loops = {{QStringLiteral("Solo"), 4, 8.5}};
  record.Trainer = {true, -25, 5, -5, 2, true};
  record.Speeds = SpeedValues{-20, 1.5, 0};
  ASSERT_TRUE(NextRun().RememberRecord(path, record));
  EXPECT_EQ(NextRun().FindRecord(path), record);
  // The loop buttons keep the loop alone.
  ASSERT_TRUE(NextRun().Remember(path, {2, 3, false}));
  record.Loop = {2, 3, false};
  EXPECT_EQ(NextRun().FindRecord(path), record);
  // A cleared loop leaves the rest kept.
  ASSERT_TRUE(NextRun().Remember(path, {}));
  EXPECT_EQ(NextRun().Find(path), std::nullopt);
  record.Loop = {};
  EXPECT_EQ(NextRun().FindRecord(path), record);
  // Nothing left: the file is forgotten.
  ASSERT_TRUE(NextRun().RememberRecord(path, PracticeRecord{}));
  EXPECT_EQ(NextRun().FindRecord(path), std::nullopt);
  QByteArray json;
  ASSERT_TRUE(ReadWholeFile(m_paths.Loops, 1 << 20, json));
  EXPECT_FALSE(json.contains("Etude.wav"));
}

TEST_F(LoopStoreTest, AStoreFileOfAnEarlierVersionStillLoads) {
  const QString path = Song(QStringLiteral("Etude.wav"));
  ASSERT_TRUE(NextRun().Remember(path, {1, 2, true}));
  QByteArray json;
  ASSERT_TRUE(ReadWholeFile(m_paths.Loops, 1 << 20, json));
  // As the earlier version wrote it: the key, the loop and when, nothing else.
  QJsonObject entry = QJsonDocument::fromJson(json).object().value(u"loops").toArray().at(0).toObject();
  for (const QString& field : entry.keys()) {
    if (!QStringList{u"path"_s, u"size"_s, u"modified"_s, u"a"_s, u"b"_s, u"on"_s, u"set"_s}.contains(field)) entry.remove(field);
  }
  const QByteArray old = QJsonDocument(QJsonObject{{QStringLiteral("loops"), QJsonArray{entry}}}).toJson();
  ASSERT_TRUE(WriteFileReplacing(m_paths.Loops, old));
  const std::optional<PracticeRecord> record = NextRun().FindRecord(path);
  ASSERT_TRUE(record.has_value());
  EXPECT_EQ(record->Loop, (LoopPoints{1, 2, true}));
  EXPECT_TRUE(record->Markers.empty());
  EXPECT_EQ(record->Trainer, TrainerSettings{});
  EXPECT_EQ(record->Speeds, std::nullopt);
}

}  // namespace
}  // namespace vt::core
