// The real velotool, started as a script would start it, without a display.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include "support/run_program.h"
#include "tests/support/test_label.h"

namespace {

using namespace Qt::StringLiterals;
using vt::test::RunProgram;

class VelotoolCliTest : public testing::Test {
 protected:
  // A fresh HOME and current directory, so no preferences file of the machine is read or made.
  // The test's folder is also the temporary folder, where the hand-over makes its lists.
  vt::test::ProgramResult Run(const QStringList& args) {
    return RunProgram(u"velotool"_s, args, m_dir.path(),
                      {u"HOME="_s + m_dir.path(), u"XDG_CONFIG_HOME="_s + m_dir.filePath(u"config"_s),
                       u"LC_ALL=C.UTF-8"_s, u"TMPDIR="_s + m_dir.path()});
  }
  QTemporaryDir m_dir;
};

TEST_F(VelotoolCliTest, WithoutDisplayAndWithoutRunEndsWithCode3) {
  const auto r = Run({});
  EXPECT_EQ(r.ExitCode, 3);
  EXPECT_TRUE(r.StdErr.contains(u"-run"_s)) << r.StdErr.toStdString();
}

TEST_F(VelotoolCliTest, WarnsAboutEachBadParameterInOrder) {
  const auto r = Run({u"-run"_s, u"-tempo=1,5"_s, u"-output_format=alac"_s, u"-sequence_length=-3"_s});
  EXPECT_FALSE(r.Crashed);
  EXPECT_EQ(r.ExitCode, 6);
  EXPECT_EQ(r.StdErr, u"Warning: Invalid command line parameter: -tempo=1,5\n"
                      u"Warning: Invalid command line parameter: -output_format=alac\n"
                      u"Warning: Invalid command line parameter: -sequence_length=-3\n"
                      u"Error: Nothing to convert.\n"_s);
}

// The language follows the desktop's locale variables, LANGUAGE first, English without a
// translation: the help, the batch run's messages and their titles.
struct LanguageCase {
  const char* label;
  QStringList env;
  bool german;
};
class VelotoolLanguageTest : public testing::TestWithParam<LanguageCase> {
 protected:
  QTemporaryDir m_dir;
};
TEST_P(VelotoolLanguageTest, HelpAndMessagesFollowTheLocale) {
  // None of the inherited ones: only the variables of the case choose a language.
  QStringList env{u"HOME="_s + m_dir.path(), u"XDG_CONFIG_HOME="_s + m_dir.filePath(u"config"_s), u"LC_ALL="_s,
                  u"LANGUAGE="_s, u"LC_MESSAGES="_s, u"LANG="_s};
  env << GetParam().env;
  const auto help = RunProgram(u"velotool"_s, {u"--help"_s}, m_dir.path(), env);
  EXPECT_EQ(help.ExitCode, 0);
  EXPECT_TRUE(help.StdOut.startsWith(GetParam().german ? u"Aufruf: velotool"_s : u"Usage: velotool"_s))
      << help.StdOut.left(80).toStdString();
  const auto run = RunProgram(u"velotool"_s, {u"-run"_s, u"-tempo=x"_s}, m_dir.path(), env);
  EXPECT_EQ(run.ExitCode, 6);
  EXPECT_EQ(run.StdErr, GetParam().german ? u"Warnung: Ungültiger Befehlszeilenparameter: -tempo=x\n"
                                            u"Fehler: Nichts zu konvertieren.\n"_s
                                          : u"Warning: Invalid command line parameter: -tempo=x\n"
                                            u"Error: Nothing to convert.\n"_s);
}
INSTANTIATE_TEST_SUITE_P(
    Cases, VelotoolLanguageTest,
    testing::Values(LanguageCase{"language_list", {u"LANGUAGE=de"_s, u"LC_ALL=C.UTF-8"_s}, true},
                    LanguageCase{"first_without_translation", {u"LANGUAGE=fr:de"_s, u"LANG=C.UTF-8"_s}, true},
                    LanguageCase{"lang", {u"LANG=de_DE.UTF-8"_s}, true},
                    LanguageCase{"lc_messages", {u"LANG=C.UTF-8"_s, u"LC_MESSAGES=de_AT.UTF-8"_s}, true},
                    LanguageCase{"lc_all_over_lang", {u"LANG=fr_FR.UTF-8"_s, u"LC_ALL=de_CH.UTF-8"_s}, true},
                    LanguageCase{"no_translation", {u"LANGUAGE=fr"_s, u"LANG=fr_FR.UTF-8"_s}, false},
                    LanguageCase{"c_locale", {u"LC_ALL=C.UTF-8"_s}, false}),
    vt::test::LabelOf());

TEST_F(VelotoolCliTest, ReadsAndDeletesTheListFile) {
  const QString list = m_dir.filePath(u"VTL7.TMP"_s);
  QFile f(list);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("\xFF\xFE/\0x\0\r\0\n\0", 10);
  f.close();
  const auto r = Run({u"-run"_s, u"@"_s + list});
  EXPECT_EQ(r.ExitCode, 5);  // its one line names nothing that exists
  EXPECT_TRUE(r.StdErr.contains(u"/x\n"_s)) << r.StdErr.toStdString();
  EXPECT_FALSE(QFile::exists(list));
}

// "velotool -run *" in a folder holding "@song.wav": the WAV is read as a list, which names
// nothing, and stays as it was; its lines with NUL bytes give no warnings, and the run says that
// nothing was converted.
TEST_F(VelotoolCliTest, AFileThatIsNoHandOverListIsKept) {
  QByteArray wav("RIFF\x24\x10\0\0WAVEfmt \x10\0\0\0\x01\0\x01\0\x44\xAC\0\0\x88\x58\x01\0\x02\0\x10\0data\0\x10\0\0", 44);
  for (int i = 0; i < 2048; ++i) wav.append(char(i * 7), 1).append(char(i % 3 == 0 ? '\n' : '\0'), 1);
  const QString song = m_dir.filePath(u"@song.wav"_s);
  QFile f(song);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(wav);
  f.close();
  const auto r = Run({u"-run"_s, u"@song.wav"_s});
  EXPECT_EQ(r.ExitCode, 5);  // lines without a NUL name files that do not exist
  EXPECT_FALSE(r.StdErr.contains(u"Invalid command line parameter"_s)) << r.StdErr.toStdString();
  EXPECT_TRUE(r.StdErr.endsWith(u"Error: Nothing to convert.\n"_s)) << r.StdErr.toStdString();
  ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << "deleted";
  EXPECT_EQ(f.readAll(), wav);
}

TEST_F(VelotoolCliTest, HelpAndVersion) {
  const auto help = Run({u"--help"_s});
  EXPECT_EQ(help.ExitCode, 0);
  EXPECT_TRUE(help.StdOut.contains(u"-output_format="_s));
  EXPECT_TRUE(help.StdOut.contains(u"M4B (audiobook),\n                        FLAC or OPUS"_s)) << help.StdOut.toStdString();
  const auto version = Run({u"--version"_s});
  EXPECT_EQ(version.ExitCode, 0);
  EXPECT_EQ(version.StdOut, u"Velotune Pro 1.5.0.0\n"_s);
}

// --help names the AAC encoder a run would use: faac where it is found, else the built-in one.
TEST_F(VelotoolCliTest, HelpNamesTheAacEncoder) {
  const QString bin = m_dir.filePath(u"bin"_s);
  ASSERT_TRUE(QDir().mkpath(bin));
  const auto help = [&](const QString& path) {
    return RunProgram(u"velotool"_s, {u"--help"_s}, m_dir.path(),
                      {u"HOME="_s + m_dir.path(), u"LC_ALL=C.UTF-8"_s, u"PATH="_s + path})
        .StdOut;
  };
  const QString without = help(bin);
  EXPECT_TRUE(without.contains(u"AAC, MP4, M4A         AAC (built-in encoder)\n"_s)) << without.toStdString();
  EXPECT_TRUE(without.contains(u"MP3                   lame (not found)\n"_s)) << without.toStdString();
  QFile faac(bin + u"/faac"_s);
  ASSERT_TRUE(faac.open(QIODevice::WriteOnly));
  faac.write("#!/bin/sh\n");
  faac.close();
  faac.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  const QString with = help(bin);
  EXPECT_TRUE(with.contains(u"AAC, MP4, M4A         AAC (faac)\n"_s)) << with.toStdString();
}

// With a display the parameters are still the program's alone: Qt must not take "-platform"
// as its own option (it aborts on a platform it does not know); the program warns about it in
// a message box instead, which waits for a click that never comes here.
TEST_F(VelotoolCliTest, QtOptionsAreOrdinaryParameters) {
  QProcess process;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(u"DISPLAY"_s, u":99"_s);  // never connected to: the platform is offscreen
  environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
  environment.insert(u"SDL_AUDIODRIVER"_s, u"dummy"_s);
  environment.insert(u"HOME"_s, m_dir.path());
  environment.insert(u"XDG_CONFIG_HOME"_s, m_dir.filePath(u"config"_s));
  process.setProcessEnvironment(environment);
  process.setWorkingDirectory(m_dir.path());
  process.setStandardInputFile(QProcess::nullDevice());
  process.start(QStringLiteral(VT_BUILD_DIR "/velotool"), {u"-platform"_s, u"nosuch"_s});
  ASSERT_TRUE(process.waitForStarted());
  const bool ended = process.waitForFinished(2000);
  const QString err = QString::fromUtf8(process.readAllStandardError());
  if (!ended) {
    process.kill();
    process.waitForFinished();
  }
  EXPECT_FALSE(ended && process.exitStatus() != QProcess::NormalExit) << err.toStdString();
  EXPECT_FALSE(err.contains(u"nosuch"_s)) << err.toStdString();
}

}  // namespace
