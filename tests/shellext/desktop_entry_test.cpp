// The program's desktop entry and icon, and what "cmake --install" puts in place.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include "shellext_test_support.h"

namespace {

using vt::test::ParseKeyFile;
using vt::test::ReadAll;
using vt::test::RunProgram;

// The format is judged by an outside tool, which has to be installed where the tests run.
vt::test::ProcessOutcome Validate(const QString& path) {
  return RunProgram(QStringLiteral("desktop-file-validate"), {path}, QProcessEnvironment::systemEnvironment());
}

// Serves the build tree's entry and the installed one alike. The folder in bindir carries no
// closing slash, since the expected Exec adds it.
void ExpectProgramEntry(const QString& path, const QString& bindir) {
  const auto validation = Validate(path);
  EXPECT_EQ(validation.ExitCode, 0) << validation.Out.toStdString() << validation.Err.toStdString();
  EXPECT_TRUE(validation.Out.isEmpty()) << validation.Out.toStdString();  // not even a hint
  const auto entry = ParseKeyFile(ReadAll(path));
  EXPECT_TRUE(entry.Bad.isEmpty());
  const QString g = QStringLiteral("Desktop Entry/");
  EXPECT_EQ(entry.Values.value(g + QStringLiteral("Type")), QStringLiteral("Application"));
  EXPECT_EQ(entry.Values.value(g + QStringLiteral("Icon")), QStringLiteral("velotune-pro"));
  // The quotes keep a folder with a blank in its name in one argument. %F stays outside them, as
  // the desktop entry standard allows no field code within quotes.
  EXPECT_EQ(entry.Values.value(g + QStringLiteral("Exec")), u'"' + bindir + QStringLiteral("/velotool\" %F"));
  const QStringList types = vt::test::ListValue(entry.Values.value(g + QStringLiteral("MimeType")));
  for (const char* type : {"audio/mpeg", "audio/x-wav", "audio/wav", "audio/ogg", "audio/x-vorbis+ogg",
                           "audio/x-ms-wma", "audio/aac", "audio/mp4", "audio/x-m4a", "audio/x-m4b"}) {
    // Further types may be listed; only a missing one fails.
    EXPECT_TRUE(types.contains(QString::fromLatin1(type))) << type;
  }
}

TEST(ProgramDesktopEntry, IsValidAndOpensTheSupportedTypesWithVelotool) {
  // The build tree's copy names the configured prefix.
  const QString entry = QStringLiteral(VT_DESKTOP_FILE);
  const QString exec = ParseKeyFile(ReadAll(entry)).Values.value(QStringLiteral("Desktop Entry/Exec"));
  // The cut below relies on this ending, so a different one stops the test here.
  ASSERT_TRUE(exec.endsWith(QStringLiteral("/velotool\" %F"))) << exec.toStdString();
  // Drops the opening quote and the ending. For "/usr/bin/velotool" %F that is 22 - 1 - 13 = 8
  // characters, which leaves /usr/bin.
  ExpectProgramEntry(entry, exec.mid(1, exec.size() - 1 - QStringLiteral("/velotool\" %F").size()));
}

TEST(ProgramIcon, IsAnSvgDocument) {
  QFile icon(QStringLiteral(VT_SOURCE_DIR "/data/velotune-pro.svg"));
  ASSERT_TRUE(icon.open(QIODevice::ReadOnly));
  QXmlStreamReader xml(&icon);
  ASSERT_TRUE(xml.readNextStartElement());
  EXPECT_EQ(xml.name(), QStringLiteral("svg"));
  EXPECT_EQ(xml.namespaceUri(), QStringLiteral("http://www.w3.org/2000/svg"));
  EXPECT_FALSE(xml.attributes().value(QStringLiteral("viewBox")).isEmpty());
  while (!xml.atEnd()) xml.readNext();
  // Reading on to the end is what brings out broken markup behind the root element.
  EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
}

TEST(Install, PutsBothProgramsTheEntryAndTheIconInPlace) {
  QTemporaryDir root;
  // The blank in the folder name puts the quoting in the entry to the test.
  const QString prefix = root.filePath(QStringLiteral("a prefix"));
  const auto install = RunProgram(QStringLiteral(VT_CMAKE_COMMAND),
                           {QStringLiteral("--install"), QStringLiteral(VT_BUILD_DIR), QStringLiteral("--prefix"), prefix},
                           QProcessEnvironment::systemEnvironment());
  ASSERT_EQ(install.ExitCode, 0) << install.Out.toStdString() << install.Err.toStdString();
  for (const char* program : {"bin/velotool", "bin/vltext"}) {
    const QFileInfo info(prefix + u'/' + QString::fromLatin1(program));
    EXPECT_TRUE(info.isFile() && info.isExecutable()) << program;
  }
  EXPECT_EQ(ReadAll(prefix + QStringLiteral("/share/icons/hicolor/scalable/apps/velotune-pro.svg")),
            ReadAll(QStringLiteral(VT_SOURCE_DIR "/data/velotune-pro.svg")));
  // Exec has to name the prefix given at install time, not the one the build was configured with,
  // so the build tree's copy would fail here if it were installed unchanged.
  ExpectProgramEntry(prefix + QStringLiteral("/share/applications/velotune-pro.desktop"),
                     prefix + QStringLiteral("/bin"));
}

}  // namespace
