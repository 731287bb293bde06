// The registrar with a temporary HOME and data folder: what the entries say, that the GNOME
// Files script hands on only MP3 files, WAV files and folders, and that registering and
// unregistering change exactly the entry files.
#include <gtest/gtest.h>

#include <ostream>

#include <QDir>
#include <QDirIterator>
#include <QTemporaryDir>

#include <map>
#include <set>
#include <unistd.h>

#include "core/preferences.h"
#include "shellext/menu_entries.h"
#include "shellext/shell_registrar.h"
#include "shellext_test_support.h"

namespace {

using vt::shellext::ShellRegistrar;
using vt::test::ParseKeyFile;
using vt::test::ReadAll;
using vt::test::RunProgram;

// These paths are relative to the data folder. Entry() turns them into full paths, and
// TakeSnapshot() uses the same form for its keys, so a constant can be compared with a snapshot
// key or erased from a snapshot directly.
const QString kDolphin = QStringLiteral("kio/servicemenus/velotune-pro.desktop");
const QString kScript = QStringLiteral("nautilus/scripts/Process in Velotune");
const QString kNemo = QStringLiteral("nemo/actions/velotune-pro.nemo_action");
// Compared as a list, so the entries must name the types in this order as well as name all five.
const QStringList kMimeTypes = {QStringLiteral("audio/mpeg"), QStringLiteral("audio/x-wav"),
                                QStringLiteral("audio/wav"), QStringLiteral("audio/vnd.wave"),
                                QStringLiteral("inode/directory")};

// A key file's own escapes undone: \\ \s \n \t \r.
QString KeyFileUnescape(const QString& value) {
  QString out;
  for (qsizetype i = 0; i < value.size(); ++i) {
    // A backslash that ends the value has nothing to escape and is kept as it is.
    if (value[i] == u'\\' && i + 1 < value.size()) {
      // Stepping over the escaped character keeps it from being read again: in \\s the second
      // backslash is used up by the first, so the result is a backslash and an s, not a space.
      const QChar next = value[++i];
      out += next == u's' ? QChar(u' ') : next == u'n' ? QChar(u'\n') : next == u't' ? QChar(u'\t')
           : next == u'r' ? QChar(u'\r') : next;
    } else {
      out += value[i];
    }
  }
  return out;
}

// An Exec command line as the file manager runs it: key-file escapes undone, "%F" replaced
// by the selection, "%%" by "%", then split the way a POSIX shell splits words (which is
// how both desktop-entry quoting and GLib's shell parser read quotes, with no expansion).
QStringList ExecArgv(const QString& exec, const QString& selection) {
  // The order matters: key-file escapes are the outermost layer, then the field codes, then the
  // shell quoting. Undoing them in another order would misread a path that holds backslashes or
  // percent signs.
  const QString unescaped = KeyFileUnescape(exec);
  QString line;
  for (qsizetype i = 0; i < unescaped.size(); ++i) {
    if (unescaped[i] == u'%' && i + 1 < unescaped.size()) {
      const QChar code = unescaped[++i];
      // The selection goes in as one quoted word, so "/m/a b.mp3" stays a single argument. The
      // second character of a pair is used up here, so "%%F" gives a literal "%F" and not the
      // selection.
      line += code == u'F' ? vt::shellext::ShellWord(selection) : QString(code);
    } else {
      line += unescaped[i];
    }
  }
  // The shell itself does the splitting and prints one word per line. A character that the entry
  // failed to quote is therefore expanded or split here and shows up as a wrong argument list.
  const auto split = RunProgram(QStringLiteral("/bin/sh"),
                         {QStringLiteral("-c"), QStringLiteral("for a in ") + line +
                                                    QStringLiteral("; do printf '%s\\n' \"$a\"; done")},
                         QProcessEnvironment());
  QStringList argv = QString::fromUtf8(split.Out).split(u'\n');
  // The output "a\nb\n" splits into "a", "b" and an empty piece after the last line break. Only
  // that piece is dropped, so a real empty argument at the end survives. No output at all gives an
  // empty list.
  if (!argv.isEmpty() && argv.last().isEmpty()) argv.removeLast();
  return argv;
}

// Every file below a folder: its mode and content, by relative path.
using Snapshot = std::map<QString, std::pair<int, QByteArray>>;

Snapshot TakeSnapshot(const QString& root) {
  Snapshot files;
  // Hidden files are included so that a leftover temporary file with a dot name is noticed.
  // Folders are not listed: a snapshot can't tell whether an empty folder was left behind, which
  // is what FoldersBelow() is for.
  QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    // With the mode stored beside the content, comparing two snapshots also catches a file whose
    // permissions alone have changed.
    files[QDir(root).relativeFilePath(path)] = {vt::test::FileMode(path), ReadAll(path)};
  }
  return files;
}

class ShellRegistrarTest : public testing::Test {
 protected:
  // StandIn() is virtual, and a derived fixture builds it from its test parameter. Calling it here
  // rather than in a constructor makes sure that the override is the one used.
  void SetUp() override {
    ASSERT_TRUE(m_root.isValid());
    ASSERT_TRUE(QDir().mkpath(Data()));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(StandIn()).absolutePath()));
    // A stand-in vltext that records its arguments, one per line.
    const QString script = QStringLiteral("#!/bin/sh\nfor a do printf '%s\\n' \"$a\"; done > %1\n")
                               .arg(vt::shellext::ShellWord(Record()));
    // The redirection creates the record even when there are no arguments, so a missing record
    // means that the program was never started. Each run overwrites the record, which therefore
    // holds the last run only.
    ASSERT_TRUE(vt::test::WriteAll(StandIn(), script.toUtf8(), true));
  }

  QString Path(const QString& name) const { return m_root.filePath(name); }
  QString Data() const { return Path(QStringLiteral("data")); }
  QString Entry(const QString& relative) const { return Data() + u'/' + relative; }
  virtual QString StandIn() const { return Path(QStringLiteral("bin/vltext")); }
  QString Record() const { return Path(QStringLiteral("record")); }
  // Each call makes a new registrar, so a test that registers with one and unregisters with
  // another proves that everything needed for the removal is found on disk and not in memory.
  ShellRegistrar Registrar() const { return ShellRegistrar(Data(), StandIn()); }
  QStringList Recorded() const {
    // A missing record reads as empty and gives an empty list. An argument that holds a line break
    // comes back as two items, so a test of such names has to compare the raw bytes instead.
    QStringList lines = QString::fromUtf8(ReadAll(Record())).split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
  }
  // Runs the installed GNOME Files script as GNOME Files does.
  vt::test::ProcessOutcome RunScript(const QString& selectedPaths, const QStringList& args = {},
                                     const QString& workingDir = {}) const {
    // Built from nothing but PATH, so that a selection variable in the environment of the test run
    // can't reach the script.
    QProcessEnvironment env;
    env.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
    // A null string leaves the variable unset, while an empty string that isn't null sets it to
    // nothing. Pass QString() to test the script without the variable.
    if (!selectedPaths.isNull()) env.insert(QStringLiteral("NAUTILUS_SCRIPT_SELECTED_FILE_PATHS"), selectedPaths);
    return RunProgram(Entry(kScript), args, env, workingDir);
  }

  QTemporaryDir m_root;
};

TEST_F(ShellRegistrarTest, DolphinServiceMenuIsExecutableAndNamesTheTypesAndTheProgram) {
  // Stops the test on failure, because ReadAll() gives empty content for a missing entry and every
  // check below would then fail without saying why.
  ASSERT_TRUE(Registrar().Register().Ok());
  const auto menu = ParseKeyFile(ReadAll(Entry(kDolphin)));
  EXPECT_TRUE(menu.Bad.isEmpty()) << menu.Bad.join(u'|').toStdString();
  EXPECT_EQ(menu.Groups, (QStringList{QStringLiteral("Desktop Entry"),
                                      QStringLiteral("Desktop Action processInVelotune")}));
  EXPECT_EQ(menu.Values.value(QStringLiteral("Desktop Entry/Type")), QStringLiteral("Application"));
  EXPECT_EQ(menu.Values.value(QStringLiteral("Desktop Entry/NoDisplay")), QStringLiteral("true"));
  EXPECT_EQ(menu.Values.value(QStringLiteral("Desktop Entry/X-KDE-ServiceTypes")), QStringLiteral("KonqPopupMenu/Plugin"));
  EXPECT_EQ(vt::test::ListValue(menu.Values.value(QStringLiteral("Desktop Entry/MimeType"))), kMimeTypes);
  EXPECT_EQ(vt::test::ListValue(menu.Values.value(QStringLiteral("Desktop Entry/Actions"))),
            QStringList{QStringLiteral("processInVelotune")});
  EXPECT_EQ(menu.Values.value(QStringLiteral("Desktop Entry/Name")), QStringLiteral("Process in Velotune"));
  // The tool tip is the entry's: an action group holds only Name, Icon and Exec.
  EXPECT_EQ(menu.Values.value(QStringLiteral("Desktop Entry/Comment")),
            QStringLiteral("Run Velotune to tune tempo of the selected audio files"));
  const QString action = QStringLiteral("Desktop Action processInVelotune/");
  EXPECT_EQ(menu.Values.value(action + QStringLiteral("Name")), QStringLiteral("Process in Velotune"));
  EXPECT_FALSE(menu.Values.contains(action + QStringLiteral("Comment")));
  // The space in the selected name shows that it arrives as one argument. The "--" has to come
  // before it, so that a file name starting with a dash isn't taken for an option.
  EXPECT_EQ(ExecArgv(menu.Values.value(action + QStringLiteral("Exec")), QStringLiteral("/m/a b.mp3")),
            (QStringList{StandIn(), QStringLiteral("--"), QStringLiteral("/m/a b.mp3")}));
  // Started as an entry of its own, it does what its action does.
  EXPECT_EQ(menu.Values.value(QStringLiteral("Desktop Entry/Exec")), menu.Values.value(action + QStringLiteral("Exec")));
  // All permission bits are compared, so the entry must be executable for everyone and writable
  // for its owner only.
  EXPECT_EQ(vt::test::FileMode(Entry(kDolphin)), 0755);
}

// Not a finding, not even a hint.
TEST_F(ShellRegistrarTest, DolphinServiceMenuPassesDesktopFileValidate) {
  ASSERT_TRUE(Registrar().Register().Ok());
  // The tool must be installed. It gets the environment of the test run, so that it is looked up
  // on the usual PATH.
  const auto validation = RunProgram(QStringLiteral("desktop-file-validate"), {Entry(kDolphin)},
                                     QProcessEnvironment::systemEnvironment());
  ASSERT_TRUE(validation.Finished);
  EXPECT_EQ(validation.ExitCode, 0);
  // The validator can print hints and still exit with 0, so the exit code alone would not show
  // them.
  EXPECT_TRUE((validation.Out + validation.Err).isEmpty()) << (validation.Out + validation.Err).toStdString();
}

TEST_F(ShellRegistrarTest, NemoActionNamesTheTypesTheToolTipAndTheProgram) {
  ASSERT_TRUE(Registrar().Register().Ok());
  const auto action = ParseKeyFile(ReadAll(Entry(kNemo)));
  EXPECT_TRUE(action.Bad.isEmpty()) << action.Bad.join(u'|').toStdString();
  EXPECT_EQ(action.Groups, QStringList{QStringLiteral("Nemo Action")});
  // ParseKeyFile() stores each value under "group/key", hence the slash at the end.
  const QString g = QStringLiteral("Nemo Action/");
  EXPECT_EQ(action.Values.value(g + QStringLiteral("Name")), QStringLiteral("Process in Velotune"));
  EXPECT_EQ(action.Values.value(g + QStringLiteral("Comment")),
            QStringLiteral("Run Velotune to tune tempo of the selected audio files"));
  EXPECT_EQ(action.Values.value(g + QStringLiteral("Selection")), QStringLiteral("notnone"));
  EXPECT_EQ(vt::test::ListValue(action.Values.value(g + QStringLiteral("Mimetypes"))), kMimeTypes);
  EXPECT_EQ(ExecArgv(action.Values.value(g + QStringLiteral("Exec")), QStringLiteral("/m/x.wav")),
            (QStringList{StandIn(), QStringLiteral("--"), QStringLiteral("/m/x.wav")}));
}

// The program's path reaches each entry intact, whatever characters it holds.
class RegistrarProgramPathTest : public ShellRegistrarTest,
                                 public testing::WithParamInterface<const char*> {
 protected:
  QString StandIn() const override { return Path(QString::fromUtf8(GetParam())) + QStringLiteral("/vltext"); }
};

TEST_P(RegistrarProgramPathTest, ReachesEveryEntryIntact) {
  ASSERT_TRUE(Registrar().Register().Ok());
  const auto dolphin = ParseKeyFile(ReadAll(Entry(kDolphin)));
  // value(0) gives an empty string when the command line yields no words, so a broken entry fails
  // the comparison instead of reading past the end of the list.
  EXPECT_EQ(ExecArgv(dolphin.Values.value(QStringLiteral("Desktop Action processInVelotune/Exec")),
                     QStringLiteral("/a.mp3")).value(0), StandIn());
  const auto nemo = ParseKeyFile(ReadAll(Entry(kNemo)));
  EXPECT_EQ(ExecArgv(nemo.Values.value(QStringLiteral("Nemo Action/Exec")), QStringLiteral("/a.mp3")).value(0),
            StandIn());
  // The song lies in a separate folder with a plain name, so a failure here points at the
  // program's path and not at the selection.
  QTemporaryDir songs;
  const QString song = songs.filePath(QStringLiteral("a.mp3"));
  ASSERT_TRUE(vt::test::WriteAll(song, "x"));
  const auto outcome = RunScript(song + u'\n');
  EXPECT_EQ(outcome.ExitCode, 0) << outcome.Err.toStdString();
  EXPECT_EQ(Recorded(), (QStringList{QStringLiteral("--"), song}));
}

// Each name strains another layer: spaces and an apostrophe, then characters that a shell would
// expand inside double quotes, then key-file escapes and field codes, then text beyond ASCII. A
// folder named "%F" must be written as "%%F" in an Exec line. Written plainly, it would be
// replaced by "/a.mp3".
INSTANTIATE_TEST_SUITE_P(Paths, RegistrarProgramPathTest,
                         testing::Values("bin", "it's my bin", "a \"b\" $HOME `c` d",
                                         "back\\slash 100% %F %%", "caf\u00e9 \u266a"));

// Passed keeps the order of Selected, because the recorded arguments are compared as a list. An
// empty Passed means that the program must not be started at all.
struct ScriptCase {
  const char* Label;
  QStringList Selected;  // relative to the songs folder
  QStringList Passed;    // what reaches vltext after "--"
};
void PrintTo(const ScriptCase& c, std::ostream* os) { *os << c.Label; }

// Files the selections are made of, below the songs folder.
void MakeSongsFolder(const QDir& songs) {
  // The names cover letter case, spaces, a ".mp3" that isn't the last suffix, and characters that
  // an unquoted shell word would treat as a pattern.
  for (const char* file : {"one.mp3", "notes.txt", "LOUD.WAV", "Two Words.Mp3", "song.mp3.txt", "a*b?.wav"}) {
    vt::test::WriteAll(songs.filePath(QString::fromUtf8(file)), "x");
  }
  // "folder.txt" shows that a folder counts whatever its name ends in, and the tab catches a
  // script that splits the selection at white space instead of at line ends.
  for (const char* folder : {"Album", "folder.txt", "with\ttab"}) songs.mkpath(QString::fromUtf8(folder));
}

class GnomeFilesScriptTest : public ShellRegistrarTest, public testing::WithParamInterface<ScriptCase> {};

TEST_P(GnomeFilesScriptTest, HandsOnOnlyMp3WavAndFolders) {
  ASSERT_TRUE(Registrar().Register().Ok());
  QTemporaryDir songsDir;
  const QDir songs(songsDir.path());
  MakeSongsFolder(songs);
  QString selected;
  // The variable holds one full path per line, with a line break after the last one too.
  for (const QString& name : GetParam().Selected) selected += songs.filePath(name) + u'\n';
  const auto outcome = RunScript(selected);
  EXPECT_EQ(outcome.ExitCode, 0) << outcome.Err.toStdString();
  // Without this branch the test would expect a lone "--", which is wrong when nothing is left to
  // hand on.
  if (GetParam().Passed.isEmpty()) {
    EXPECT_FALSE(QFileInfo::exists(Record()));  // vltext is not run for nothing
    return;
  }
  QStringList expected{QStringLiteral("--")};
  for (const QString& name : GetParam().Passed) expected << songs.filePath(name);
  EXPECT_EQ(Recorded(), expected);
}

// In any_case_and_odd_names five items go in and four come out in the same order, since
// "song.mp3.txt" ends in .txt. "gone.mp3" is never created, so its suffix fits but the script
// still drops it. The labels become part of the test names and may hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Selections, GnomeFilesScriptTest,
    testing::Values(
        ScriptCase{"mp3_text_folder",
                   {QStringLiteral("one.mp3"), QStringLiteral("notes.txt"), QStringLiteral("Album")},
                   {QStringLiteral("one.mp3"), QStringLiteral("Album")}},
        ScriptCase{"any_case_and_odd_names",
                   {QStringLiteral("LOUD.WAV"), QStringLiteral("Two Words.Mp3"), QStringLiteral("song.mp3.txt"),
                    QStringLiteral("a*b?.wav"), QStringLiteral("with\ttab")},
                   {QStringLiteral("LOUD.WAV"), QStringLiteral("Two Words.Mp3"), QStringLiteral("a*b?.wav"),
                    QStringLiteral("with\ttab")}},
        ScriptCase{"folder_by_any_name_missing_file_dropped",
                   {QStringLiteral("folder.txt"), QStringLiteral("gone.mp3")}, {QStringLiteral("folder.txt")}},
        ScriptCase{"nothing_fits", {QStringLiteral("notes.txt")}, {}}),
    [](const auto& c) { return std::string(c.param.Label); });

// The names must reach the program unchanged, without a folder put in front, and text files are
// filtered out just as they are when the variable is set.
TEST_F(ShellRegistrarTest, GnomeFilesScriptTakesTheArgumentsWithoutTheVariable) {
  ASSERT_TRUE(Registrar().Register().Ok());
  QTemporaryDir songsDir;
  MakeSongsFolder(QDir(songsDir.path()));
  // Without local paths GNOME Files passes the names, relative to the folder it runs in.
  const auto outcome = RunScript(QString(), {QStringLiteral("one.mp3"), QStringLiteral("notes.txt"),
                                             QStringLiteral("Album")}, songsDir.path());
  EXPECT_EQ(outcome.ExitCode, 0) << outcome.Err.toStdString();
  EXPECT_EQ(Recorded(), (QStringList{QStringLiteral("--"), QStringLiteral("one.mp3"), QStringLiteral("Album")}));
}

TEST_F(ShellRegistrarTest, GnomeFilesScriptDoesNotSplitAPathHoldingALineBreak) {
  ASSERT_TRUE(Registrar().Register().Ok());
  QTemporaryDir songsDir;
  const QDir songs(songsDir.path());
  MakeSongsFolder(songs);
  // Split at its line break, "Album\nx.mp3" would name the folder Album, which nobody selected.
  ASSERT_TRUE(vt::test::WriteAll(songs.filePath(QStringLiteral("Album\nx.mp3")), "x"));
  // Two files give three lines here, so the variable alone can't tell where a path ends. The
  // arguments passed below still hold exactly two names.
  const QString selected = songs.filePath(QStringLiteral("one.mp3")) + u'\n' +
                           songs.filePath(QStringLiteral("Album\nx.mp3")) + u'\n';
  const auto outcome = RunScript(selected, {QStringLiteral("one.mp3"), QStringLiteral("Album\nx.mp3")},
                                 songsDir.path());
  EXPECT_EQ(outcome.ExitCode, 0) << outcome.Err.toStdString();
  // vltext gets the path whole (and leaves it out with its message).
  EXPECT_EQ(ReadAll(Record()), QByteArray("--\none.mp3\nAlbum\nx.mp3\n"));
}

TEST_F(ShellRegistrarTest, RegisteringTwiceGivesTheSameFilesAsOnce) {
  ASSERT_TRUE(Registrar().Register().Ok());
  const Snapshot once = TakeSnapshot(Data());
  // The folders already exist this time, yet the files must come out identical. What the first
  // registration noted about the folders it made therefore has to be carried over and not replaced
  // by "none made".
  ASSERT_TRUE(Registrar().Register().Ok());
  EXPECT_EQ(TakeSnapshot(Data()), once);
  EXPECT_EQ(once.size(), 3u);  // and no temporary file is left beside them
}

TEST_F(ShellRegistrarTest, UnregisteringRemovesExactlyWhatRegisteringAdded) {
  // Entries of other programs in the same folders.
  for (const char* other : {"kio/servicemenus/other.desktop", "nautilus/scripts/Other script",
                            "nemo/actions/other.nemo_action"}) {
    const QString path = Entry(QString::fromUtf8(other));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    ASSERT_TRUE(vt::test::WriteAll(path, "not ours"));
  }
  const Snapshot before = TakeSnapshot(Data());
  const ShellRegistrar registrar = Registrar();
  ASSERT_TRUE(registrar.Register().Ok());
  std::set<QString> added;
  // Collects only paths that weren't there before. Whether the files of others kept their content
  // and mode is checked by the full comparison with the first snapshot after unregistering.
  for (const auto& [path, file] : TakeSnapshot(Data())) {
    if (!before.count(path)) added.insert(path);
  }
  EXPECT_EQ(added, (std::set<QString>{kDolphin, kScript, kNemo}));
  const auto outcome = registrar.Unregister();
  EXPECT_TRUE(outcome.Ok()) << outcome.Reason().toStdString();
  EXPECT_EQ(TakeSnapshot(Data()), before);
  // A second time finds nothing to remove and is no failure.
  EXPECT_TRUE(registrar.Unregister().Ok());
}

// Every folder below a folder, by relative path.
std::set<QString> FoldersBelow(const QString& root) {
  std::set<QString> folders;
  // Lists folders at every depth, so "kio/servicemenus" adds both "kio" and "kio/servicemenus" to
  // the set. Expected sets must name the parents too.
  QDirIterator it(root, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) folders.insert(QDir(root).relativeFilePath(it.next()));
  return folders;
}

// One course of events: folders made beforehand, a number of registrations, files added by others,
// one unregistering. Paths are relative to the data folder.
struct FolderCase {
  const char* Label;
  QStringList Before;      // folders that exist before registering
  int Registrations;       // how often it is registered before the one unregistering
  QStringList AddedLater;  // files of others put beside the entries after registering
  std::set<QString> After; // folders left after unregistering
};
void PrintTo(const FolderCase& c, std::ostream* os) { *os << c.Label; }

class RegistrarFolderTest : public ShellRegistrarTest, public testing::WithParamInterface<FolderCase> {};

// Unregistering removes the folders that registering made, when they are empty, and no other.
TEST_P(RegistrarFolderTest, UnregisteringRemovesOnlyTheEmptyFoldersRegisteringMade) {
  for (const QString& folder : GetParam().Before) ASSERT_TRUE(QDir().mkpath(Entry(folder)));
  // Every step uses a new registrar, so the list of folders made has to survive in the entry files
  // between the calls.
  for (int i = 0; i < GetParam().Registrations; ++i) ASSERT_TRUE(Registrar().Register().Ok());
  for (const QString& file : GetParam().AddedLater) ASSERT_TRUE(vt::test::WriteAll(Entry(file), "not ours"));
  const auto outcome = Registrar().Unregister();
  EXPECT_TRUE(outcome.Ok()) << outcome.Reason().toStdString();
  EXPECT_EQ(FoldersBelow(Data()), GetParam().After);
  for (const QString& file : GetParam().AddedLater) EXPECT_TRUE(QFileInfo::exists(Entry(file))) << file.toStdString();
}

// In ParentsThereBefore registering makes "kio/servicemenus", "nautilus/scripts", "nemo" and
// "nemo/actions", and unregistering removes those four but leaves "kio" and "nautilus". In
// NotEmptyAfterwards the other script keeps "nautilus/scripts" and, through it, "nautilus", while
// the kio and nemo folders go.
INSTANTIATE_TEST_SUITE_P(
    Cases, RegistrarFolderTest,
    testing::Values(
        FolderCase{"AllMade", {}, 1, {}, {}},
        FolderCase{"RegisteredTwice", {}, 2, {}, {}},
        FolderCase{"AllThereBefore",
                   {QStringLiteral("kio/servicemenus"), QStringLiteral("nautilus/scripts"), QStringLiteral("nemo/actions")},
                   1, {},
                   {QStringLiteral("kio"), QStringLiteral("kio/servicemenus"), QStringLiteral("nautilus"),
                    QStringLiteral("nautilus/scripts"), QStringLiteral("nemo"), QStringLiteral("nemo/actions")}},
        FolderCase{"ParentsThereBefore", {QStringLiteral("kio"), QStringLiteral("nautilus")}, 1, {},
                   {QStringLiteral("kio"), QStringLiteral("nautilus")}},
        FolderCase{"ThereBeforeASecondRegistration", {QStringLiteral("nemo/actions")}, 2, {},
                   {QStringLiteral("nemo"), QStringLiteral("nemo/actions")}},
        FolderCase{"NotEmptyAfterwards", {}, 1, {QStringLiteral("nautilus/scripts/Other script")},
                   {QStringLiteral("nautilus"), QStringLiteral("nautilus/scripts")}}),
    [](const auto& testCase) { return std::string(testCase.param.Label); });

// A record in an entry that names folders off its own way removes none of them.
TEST_F(ShellRegistrarTest, UnregisteringRemovesNoFolderAChangedEntryNames) {
  ASSERT_TRUE(QDir().mkpath(Entry(QStringLiteral("kio/servicemenus"))));
  ASSERT_TRUE(QDir().mkpath(Entry(QStringLiteral("empty of others"))));
  // The three names test different ways out: an empty folder that has nothing to do with the
  // entry, the parent of the data folder, and a detour that ends at "kio". None may be followed.
  // "kio/servicemenus" also stays, although it is empty once the entry is gone, because the record
  // doesn't name it as such.
  ASSERT_TRUE(vt::test::WriteAll(
      Entry(kDolphin), "# Folders made by vltext --register: empty of others;..;kio/servicemenus/..\n"));
  ASSERT_TRUE(Registrar().Unregister().Ok());
  EXPECT_EQ(FoldersBelow(Data()), (std::set<QString>{QStringLiteral("empty of others"), QStringLiteral("kio"),
                                                     QStringLiteral("kio/servicemenus")}));
}

TEST_F(ShellRegistrarTest, StatusFollowsTheFiles) {
  const ShellRegistrar registrar = Registrar();
  EXPECT_FALSE(registrar.IsRegistered());
  ASSERT_TRUE(registrar.Register().Ok());
  EXPECT_TRUE(registrar.IsRegistered());
  // One missing entry out of three is enough to count as not registered, and registering again
  // puts it back.
  ASSERT_TRUE(QFile::remove(Entry(kScript)));
  EXPECT_FALSE(registrar.IsRegistered());
  ASSERT_TRUE(registrar.Register().Ok());
  ASSERT_TRUE(registrar.Unregister().Ok());
  EXPECT_FALSE(registrar.IsRegistered());
}

TEST_F(ShellRegistrarTest, AFailureToWriteReplacesNothing) {
  ASSERT_TRUE(Registrar().Register().Ok());
  const Snapshot before = TakeSnapshot(Data());
  // The Nemo folder cannot be made: a file stands in its place. Even root cannot write there.
  ASSERT_TRUE(QDir(Entry(QStringLiteral("nemo"))).removeRecursively());
  ASSERT_TRUE(vt::test::WriteAll(Entry(QStringLiteral("nemo")), "in the way"));
  // Another program path makes the new entries differ from the old ones. With the same path, an
  // entry that was wrongly replaced would look unchanged and the test would prove nothing.
  const ShellRegistrar moved(Data(), Path(QStringLiteral("elsewhere/vltext")));
  const auto outcome = moved.Register();
  EXPECT_FALSE(outcome.Ok());
  // The message has to name the entry that could not be written, not just report a failure.
  EXPECT_TRUE(outcome.Reason().contains(Entry(kNemo))) << outcome.Reason().toStdString();
  // The test itself removed the Nemo entry and put a plain file in the folder's place, so the
  // expected state is corrected for both. 0644 is the mode of a new file under the usual umask of
  // 022.
  Snapshot expected = before;
  expected.erase(kNemo);
  expected[QStringLiteral("nemo")] = {0644, "in the way"};
  EXPECT_EQ(TakeSnapshot(Data()), expected);  // old entries kept whole, no temporary file left
}

TEST_F(ShellRegistrarTest, AFailureOnAFreshFolderLeavesNoEntry) {
  ASSERT_TRUE(vt::test::WriteAll(Entry(QStringLiteral("nemo")), "in the way"));
  EXPECT_FALSE(Registrar().Register().Ok());
  // The one file left is the obstacle that the test put there.
  EXPECT_EQ(TakeSnapshot(Data()).size(), 1u);
  // Nor the folders it made for the entries that it could write.
  EXPECT_TRUE(FoldersBelow(Data()).empty());
}

TEST_F(ShellRegistrarTest, AReadOnlyFolderIsAFailure) {
  if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
  ASSERT_TRUE(QDir().mkpath(Entry(QStringLiteral("kio/servicemenus"))));
  ::chmod(QFile::encodeName(Entry(QStringLiteral("kio/servicemenus"))).constData(), 0555);
  // Only one of the three folders is read-only, so the entries for the other two could have been
  // written. The empty snapshot below shows that a partial registration doesn't remain.
  const auto outcome = Registrar().Register();
  ::chmod(QFile::encodeName(Entry(QStringLiteral("kio/servicemenus"))).constData(), 0755);
  EXPECT_FALSE(outcome.Ok());
  EXPECT_TRUE(TakeSnapshot(Data()).empty());
}

TEST_F(ShellRegistrarTest, RefusesAProgramPathWithALineBreak) {
  // The entries are line-based, so a line break in the path would end an Exec line halfway.
  // Registering must refuse before it leaves any file.
  const ShellRegistrar registrar(Data(), Path(QStringLiteral("bad\nname/vltext")));
  const auto outcome = registrar.Register();
  EXPECT_FALSE(outcome.Ok());
  EXPECT_FALSE(outcome.Reason().isEmpty());
  EXPECT_TRUE(TakeSnapshot(Data()).empty());
}

// A null pointer and an empty string are different cases here: the first removes the variable, the
// second sets it to nothing.
struct DataHomeCase {
  const char* Label;
  const char* XdgDataHome;  // nullptr: unset
  const char* Home;         // nullptr: unset
  const char* Expected;     // nullptr: none
};
void PrintTo(const DataHomeCase& c, std::ostream* os) { *os << c.Label; }

// The function under test reads the environment of this very process, so the fixture saves both
// variables before each case and puts them back afterwards. Otherwise a case would change the home
// folder for the tests that follow.
class UserDataHomeTest : public testing::TestWithParam<DataHomeCase> {
 protected:
  void SetUp() override { Save("XDG_DATA_HOME", m_xdg); Save("HOME", m_home); }
  void TearDown() override { Restore("XDG_DATA_HOME", m_xdg); Restore("HOME", m_home); }
  // The slot stays empty when the variable isn't set, which lets Restore() unset it again instead
  // of leaving it set to an empty value.
  static void Save(const char* name, std::optional<QByteArray>& slot) {
    if (qEnvironmentVariableIsSet(name)) slot = qgetenv(name);
  }
  static void Restore(const char* name, const std::optional<QByteArray>& slot) {
    if (slot) qputenv(name, *slot);
    else qunsetenv(name);
  }
  static void Set(const char* name, const char* value) {
    if (value) qputenv(name, value);
    else qunsetenv(name);
  }
  std::optional<QByteArray> m_xdg, m_home;
};

TEST_P(UserDataHomeTest, FollowsTheXdgRule) {
  Set("XDG_DATA_HOME", GetParam().XdgDataHome);
  Set("HOME", GetParam().Home);
  const auto home = vt::core::UserDataHome();
  if (!GetParam().Expected) {
    EXPECT_FALSE(home.has_value());
  } else {
    // A missing result becomes an empty string, which equals none of the expected paths, so the
    // check fails normally instead of reading an empty optional.
    EXPECT_EQ(home.value_or(QString()), QString::fromUtf8(GetParam().Expected));
  }
}

// An empty or relative XDG_DATA_HOME counts as not set and HOME decides. The slash at the end of
// "/home/u/" must not be doubled in "/home/u/.local/share". A relative HOME gives no folder at
// all, the same as when both are unset.
INSTANTIATE_TEST_SUITE_P(
    Cases, UserDataHomeTest,
    testing::Values(DataHomeCase{"xdg", "/x/data", "/home/u", "/x/data"},
                    DataHomeCase{"home", nullptr, "/home/u", "/home/u/.local/share"},
                    DataHomeCase{"empty_xdg", "", "/home/u/", "/home/u/.local/share"},
                    DataHomeCase{"relative_xdg_ignored", "rel/data", "/home/u", "/home/u/.local/share"},
                    DataHomeCase{"relative_home", nullptr, "home", nullptr},
                    DataHomeCase{"nothing", nullptr, nullptr, nullptr}),
    [](const auto& c) { return std::string(c.param.Label); });

// vltext --register, --status and --unregister as commands, with the user's HOME.
class VltextRegistrarCommandTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(QDir().mkpath(m_root.filePath(QStringLiteral("bin"))));
    ASSERT_TRUE(QDir().mkpath(m_root.filePath(QStringLiteral("home"))));
    // The built program is copied into the temporary folder, permissions included, so the path
    // that it writes into the entries is one that the test controls.
    ASSERT_TRUE(QFile::copy(QStringLiteral(VT_BUILD_DIR "/vltext"), Vltext()));
  }
  QString Vltext() const { return m_root.filePath(QStringLiteral("bin/vltext")); }
  QString Home() const { return m_root.filePath(QStringLiteral("home")); }
  // XDG_DATA_HOME would take precedence over HOME. Removing it sends the entries into the
  // temporary home and keeps the real user's data folder out of the test.
  QProcessEnvironment Env() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("XDG_DATA_HOME"));
    env.insert(QStringLiteral("HOME"), Home());
    return env;
  }
  // A program that doesn't exit normally gives -1, so a crash can't pass for one of the expected
  // codes.
  int Command(const char* option, const QProcessEnvironment& env, QByteArray* err = nullptr) const {
    const auto outcome = RunProgram(Vltext(), {QString::fromLatin1(option)}, env);
    if (err) *err = outcome.Err;
    return outcome.ExitCode;
  }
  QTemporaryDir m_root;
};

TEST_F(VltextRegistrarCommandTest, RegistersForTheUserAndAnswersByExitCode) {
  // The exit codes tell three answers apart: 0 for done or registered, 1 for not registered, 2 for
  // a failure.
  EXPECT_EQ(Command("--status", Env()), 1);
  EXPECT_EQ(Command("--register", Env()), 0);
  EXPECT_EQ(Command("--status", Env()), 0);
  const QString share = Home() + QStringLiteral("/.local/share/");
  const auto menu = ParseKeyFile(ReadAll(share + kDolphin));
  // The entry holds the program's path with links resolved, so the expected path is resolved too.
  // The two would differ if the temporary folder were reached through a link.
  EXPECT_EQ(ExecArgv(menu.Values.value(QStringLiteral("Desktop Action processInVelotune/Exec")),
                     QStringLiteral("/a.mp3")).value(0),
            QFileInfo(Vltext()).canonicalFilePath());
  EXPECT_EQ(Command("--unregister", Env()), 0);
  EXPECT_EQ(Command("--status", Env()), 1);
  // Only files are counted, so this holds even if empty folders such as ".local/share" remain.
  EXPECT_TRUE(TakeSnapshot(Home()).empty());
}

TEST_F(VltextRegistrarCommandTest, FailsWithAMessageWhenItCannotWrite) {
  // A data folder below a plain file can't be created by any user, root included, so the failure
  // doesn't depend on permissions.
  ASSERT_TRUE(vt::test::WriteAll(m_root.filePath(QStringLiteral("in the way")), ""));
  QProcessEnvironment env = Env();
  env.insert(QStringLiteral("XDG_DATA_HOME"), m_root.filePath(QStringLiteral("in the way/data")));
  QByteArray err;
  EXPECT_EQ(Command("--register", env, &err), 2);
  EXPECT_TRUE(err.startsWith("vltext: Couldn't write")) << err.toStdString();
  // Asking for the status in the same place is no failure: it answers "not registered" with 1, not
  // 2.
  EXPECT_EQ(Command("--status", env), 1);
}

TEST_F(VltextRegistrarCommandTest, FailsWithoutAHome) {
  // Env() has already removed XDG_DATA_HOME, so taking out HOME leaves nothing to derive a data
  // folder from.
  QProcessEnvironment env = Env();
  env.remove(QStringLiteral("HOME"));
  QByteArray err;
  EXPECT_EQ(Command("--register", env, &err), 2);
  EXPECT_TRUE(err.contains("Neither XDG_DATA_HOME nor HOME")) << err.toStdString();
}

}  // namespace
