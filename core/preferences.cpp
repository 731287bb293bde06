#include "core/preferences.h"

#include <pwd.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <limits>

#include "core/file_name_bytes.h"
#include "core/file_path.h"
#include "core/file_system.h"
#include "core/ini_file.h"
#include "core/number_text.h"

namespace vt::core {

namespace {

const QString kSection = QStringLiteral("Preferences");
constexpr qsizetype kMaxStringLength = 2047;
constexpr int kMaxDestFolders = 5;

class Reader {
 public:
  explicit Reader(const IniFile* file) : m_file(file) {}

  QString String(const QString& key, const QString& fallback) const {
    if (!m_file) return fallback;
    const auto v = m_file->Value(kSection, key);
    return v ? v->left(kMaxStringLength) : fallback;
  }
  int Integer(const QString& key, int fallback, int min, int max) const {
    const auto v = ParseInteger(String(key, QString()));
    if (!v || *v < min || *v > max) return fallback;
    return *v;
  }
  int Integer(const QString& key, int fallback) const {
    return Integer(key, fallback, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
  }
  bool Boolean(const QString& key, bool fallback) const { return Integer(key, fallback ? 1 : 0) != 0; }
  // Written with "." whatever the locale.
  double Decimal(const QString& key, double fallback, double min, double max) const {
    const auto v = ParseDecimal(String(key, QString()), u'.');
    return v && *v >= min && *v <= max ? *v : fallback;
  }

 private:
  const IniFile* m_file;
};

QString Text(bool b) { return b ? QStringLiteral("1") : QStringLiteral("0"); }
QString Text(int i) { return QString::number(i); }
QString Text(double d) { return QString::number(d); }

// The file is read and written through the file-name mapping: Qt's file classes name another
// file when the path's bytes are not UTF-8. Larger files are not ours and are refused.
constexpr qint64 kMaxIniFileSize = 16 * 1024 * 1024;

std::optional<IniFile> LoadIniFile(const QString& iniPath) {
  QByteArray bytes;
  if (!ReadWholeFile(iniPath, kMaxIniFileSize, bytes)) return std::nullopt;
  return IniFile::FromBytes(bytes);
}

// Writes one group of keys; a file that cannot be read or written is left alone.
template <typename Fill>
void Save(const QString& iniPath, Fill fill) {
  if (iniPath.isEmpty()) return;  // no place to keep them (no home folder)
  EnsurePreferencesFile(iniPath);
  auto file = LoadIniFile(iniPath);
  if (!file) return;
  fill(*file);
  (void)ReplaceFileContent(iniPath, file->ToBytes());
}

}  // namespace

std::optional<QString> HomeFolder() {
  const QString home = PathFromEnvironment("HOME");
  if (QDir::isAbsolutePath(home)) return QDir::cleanPath(home);
  // A service or a cron job may run without HOME: the system still knows the user's folder.
  // "/" is no home: the program would make its folders at the root.
  if (const passwd* entry = ::getpwuid(::getuid()); entry != nullptr && entry->pw_dir != nullptr) {
    const QString fromPasswd = QDir::cleanPath(DecodeFileName(QByteArrayView(entry->pw_dir)));
    if (QDir::isAbsolutePath(fromPasswd) && fromPasswd != u"/" && StatPath(fromPasswd).IsDirectory)
      return fromPasswd;
  }
  return std::nullopt;
}

std::optional<QString> UserConfigHome() {
  const QString xdg = PathFromEnvironment("XDG_CONFIG_HOME");
  if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg)) return xdg;
  const auto home = HomeFolder();
  if (!home) return std::nullopt;
  return *home + QStringLiteral("/.config");
}

std::optional<QString> UserDataHome() {
  const QString xdg = PathFromEnvironment("XDG_DATA_HOME");
  if (QDir::isAbsolutePath(xdg)) return QDir::cleanPath(xdg);
  const QString home = PathFromEnvironment("HOME");
  if (QDir::isAbsolutePath(home)) return QDir::cleanPath(home + QStringLiteral("/.local/share"));
  return std::nullopt;
}

QString LocatePreferencesFile(const QString& currentDir, const QString& programPath,
                              const QString& configHome) {
  const QString inCurrentDir = QDir(currentDir).filePath(QStringLiteral("Velotool.ini"));
  // The paths' bytes reach the system through the mapping: a folder whose name is not UTF-8
  // is this very folder, not one with U+FFFD in its name.
  if (StatPath(inCurrentDir).IsRegularFile) return inCurrentDir;

  if (!programPath.isEmpty()) {
    const QString name = FileNameOfPath(programPath);
    const qsizetype dot = name.lastIndexOf(u'.');
    const QString suffix = dot < 0 ? QString() : name.mid(dot + 1);
    QString besideProgram = programPath;
    if (!suffix.isEmpty()) besideProgram.chop(suffix.size() + 1);
    besideProgram += QStringLiteral(".ini");
    if (StatPath(besideProgram).IsRegularFile) return besideProgram;
  }

  if (configHome.isEmpty()) return {};
  const QString folder = configHome + QStringLiteral("/Brenvik/Velotune Pro");
  (void)MakePath(folder);  // a failure shows later as preferences that are not kept
  return folder + QStringLiteral("/Velotool.ini");
}

Preferences LoadPreferences(const QString& iniPath) {
  Preferences p;
  p.IniPath = iniPath;
  const auto file = LoadIniFile(iniPath);
  const Reader r(file ? &*file : nullptr);
  const Preferences d;
  ConversionOptions& c = p.Conversion;
  const ConversionOptions& dc = d.Conversion;

  p.LastAddedDirectory = r.String(QStringLiteral("LastAddedDirectory"), d.LastAddedDirectory);
  p.SequenceLength = r.Integer(QStringLiteral("SequenceLength"), d.SequenceLength);
  p.SeekWindow = r.Integer(QStringLiteral("SeekWindow"), d.SeekWindow);
  p.OverlapLength = r.Integer(QStringLiteral("OverlapLength"), d.OverlapLength);
  p.ConversionJobs = r.Integer(QStringLiteral("ConversionJobs"), d.ConversionJobs, 0, kMaxConversionJobs);
  p.TimeStretchEngine = static_cast<TimeStretchEngine>(
      r.Integer(QStringLiteral("TimeStretchEngine"), static_cast<int>(d.TimeStretchEngine), 0, 1));
  p.StretchContent = static_cast<StretchContent>(
      r.Integer(QStringLiteral("StretchContent"), static_cast<int>(d.StretchContent), 0, 1));
  c.DestFolders = DecodeDestFolders(r.String(QStringLiteral("DestFolders"), QString()));
  c.OverwritingOption = static_cast<OverwriteMode>(
      r.Integer(QStringLiteral("OverwritingOption"), static_cast<int>(dc.OverwritingOption), 0, 3));
  c.PreserveDirStruct = r.Boolean(QStringLiteral("PreserveDirStruct"), dc.PreserveDirStruct);
  c.CreatePlaylist = r.Boolean(QStringLiteral("CreatePlaylist"), dc.CreatePlaylist);
  c.OpenDestFolder = r.Boolean(QStringLiteral("OpenDestFolder"), dc.OpenDestFolder);
  c.OutputFormat = static_cast<OutputFormatKind>(
      r.Integer(QStringLiteral("OutputFormat"), static_cast<int>(dc.OutputFormat), 0, 6));
  c.MP3Bitrate = r.Integer(QStringLiteral("MP3Bitrate"), dc.MP3Bitrate, 0, 13);
  c.MP3SampleRate = r.Integer(QStringLiteral("MP3SampleRate"), dc.MP3SampleRate, 0, 4);
  c.MP3AlgoQuality = r.Integer(QStringLiteral("MP3AlgoQuality"), dc.MP3AlgoQuality, 0, 9);
  c.OGGBitrate = r.Integer(QStringLiteral("OGGBitrate"), dc.OGGBitrate, 0, 12);
  c.OGGSampleRate = r.Integer(QStringLiteral("OGGSampleRate"), dc.OGGSampleRate, 0, 4);
  c.AACQuantizationQuality =
      r.Integer(QStringLiteral("AACQuantizationQuality"), dc.AACQuantizationQuality, 0, 18);
  c.M4BQuantizationQuality =
      r.Integer(QStringLiteral("M4BQuantizationQuality"), dc.M4BQuantizationQuality, 0, 18);
  c.FLACCompressionLevel = r.Integer(QStringLiteral("FLACCompressionLevel"), dc.FLACCompressionLevel, 0, 8);
  c.OpusBitrate = r.Integer(QStringLiteral("OpusBitrate"), dc.OpusBitrate, 0, 10);
  c.DownmixToMono = r.Boolean(QStringLiteral("DownmixToMono"), dc.DownmixToMono);
  c.NormalizeVolume = r.Boolean(QStringLiteral("NormalizeVolume"), dc.NormalizeVolume);
  c.ShortenPauses = r.Boolean(QStringLiteral("ShortenPauses"), dc.ShortenPauses);
  c.LongestPause = r.Decimal(QStringLiteral("LongestPause"), dc.LongestPause, kMinLongestPause, kMaxLongestPause);
  c.PauseThreshold =
      r.Decimal(QStringLiteral("PauseThreshold"), dc.PauseThreshold, kMinPauseThreshold, kMaxPauseThreshold);
  c.NormalizeLoudness = r.Boolean(QStringLiteral("NormalizeLoudness"), dc.NormalizeLoudness);
  c.LoudnessTarget =
      r.Decimal(QStringLiteral("LoudnessTarget"), dc.LoudnessTarget, kMinLoudnessTarget, kMaxLoudnessTarget);
  c.TruePeakCeiling =
      r.Decimal(QStringLiteral("TruePeakCeiling"), dc.TruePeakCeiling, kMinTruePeakCeiling, kMaxTruePeakCeiling);
  return p;
}

void EnsurePreferencesFile(const QString& iniPath) {
  if (StatPath(iniPath).Exists) return;
  QFile f;
  // NewOnly: a file that appeared meanwhile, or a dangling link, is never overwritten.
  if (OpenFile(f, iniPath, QIODevice::WriteOnly | QIODevice::NewOnly)) f.write("\xFF\xFE", 2);
}

void SaveLastAddedDirectory(const Preferences& prefs) {
  Save(prefs.IniPath, [&](IniFile& f) {
    f.SetValue(kSection, QStringLiteral("LastAddedDirectory"), prefs.LastAddedDirectory);
  });
}

void SaveTimeStretchPreferences(const Preferences& prefs) {
  Save(prefs.IniPath, [&](IniFile& f) {
    f.SetValue(kSection, QStringLiteral("SequenceLength"), Text(prefs.SequenceLength));
    f.SetValue(kSection, QStringLiteral("SeekWindow"), Text(prefs.SeekWindow));
    f.SetValue(kSection, QStringLiteral("OverlapLength"), Text(prefs.OverlapLength));
    f.SetValue(kSection, QStringLiteral("TimeStretchEngine"), Text(static_cast<int>(prefs.TimeStretchEngine)));
    f.SetValue(kSection, QStringLiteral("StretchContent"), Text(static_cast<int>(prefs.StretchContent)));
  });
}

void SaveConversionPreferences(const Preferences& prefs) {
  const ConversionOptions& c = prefs.Conversion;
  Save(prefs.IniPath, [&](IniFile& f) {
    f.SetValue(kSection, QStringLiteral("DestFolders"), EncodeDestFolders(c.DestFolders));
    f.SetValue(kSection, QStringLiteral("OverwritingOption"), Text(static_cast<int>(c.OverwritingOption)));
    f.SetValue(kSection, QStringLiteral("PreserveDirStruct"), Text(c.PreserveDirStruct));
    f.SetValue(kSection, QStringLiteral("CreatePlaylist"), Text(c.CreatePlaylist));
    f.SetValue(kSection, QStringLiteral("OpenDestFolder"), Text(c.OpenDestFolder));
    f.SetValue(kSection, QStringLiteral("OutputFormat"), Text(static_cast<int>(c.OutputFormat)));
    f.SetValue(kSection, QStringLiteral("MP3Bitrate"), Text(c.MP3Bitrate));
    f.SetValue(kSection, QStringLiteral("MP3SampleRate"), Text(c.MP3SampleRate));
    f.SetValue(kSection, QStringLiteral("MP3AlgoQuality"), Text(c.MP3AlgoQuality));
    f.SetValue(kSection, QStringLiteral("OGGBitrate"), Text(c.OGGBitrate));
    f.SetValue(kSection, QStringLiteral("OGGSampleRate"), Text(c.OGGSampleRate));
    f.SetValue(kSection, QStringLiteral("AACQuantizationQuality"), Text(c.AACQuantizationQuality));
    f.SetValue(kSection, QStringLiteral("M4BQuantizationQuality"), Text(c.M4BQuantizationQuality));
    f.SetValue(kSection, QStringLiteral("FLACCompressionLevel"), Text(c.FLACCompressionLevel));
    f.SetValue(kSection, QStringLiteral("OpusBitrate"), Text(c.OpusBitrate));
    f.SetValue(kSection, QStringLiteral("DownmixToMono"), Text(c.DownmixToMono));
    f.SetValue(kSection, QStringLiteral("NormalizeVolume"), Text(c.NormalizeVolume));
    f.SetValue(kSection, QStringLiteral("ShortenPauses"), Text(c.ShortenPauses));
    f.SetValue(kSection, QStringLiteral("LongestPause"), Text(c.LongestPause));
    f.SetValue(kSection, QStringLiteral("PauseThreshold"), Text(c.PauseThreshold));
    f.SetValue(kSection, QStringLiteral("NormalizeLoudness"), Text(c.NormalizeLoudness));
    f.SetValue(kSection, QStringLiteral("LoudnessTarget"), Text(c.LoudnessTarget));
    f.SetValue(kSection, QStringLiteral("TruePeakCeiling"), Text(c.TruePeakCeiling));
  });
}

void PromoteDestFolder(QStringList& destFolders, const QString& folder) {
  // Paths compare as the file system does: case-sensitively.
  destFolders.removeOne(folder);
  destFolders.insert(0, folder);
  if (destFolders.size() > kMaxDestFolders) destFolders.removeAt(kMaxDestFolders);
}

QString EncodeDestFolders(const QStringList& folders) {
  if (folders.size() == 1 && folders.front().isEmpty()) return QStringLiteral("\"\"");
  QStringList pieces;
  pieces.reserve(folders.size());
  for (const QString& f : folders) {
    if (f.contains(u';') || f.contains(u'"')) {
      QString quoted = f;
      quoted.replace(u'"', QStringLiteral("\"\""));
      pieces.append(u'"' + quoted + u'"');
    } else {
      pieces.append(f);
    }
  }
  return pieces.join(u';');
}

QStringList DecodeDestFolders(const QString& text) {
  QStringList out;
  if (text.isEmpty()) return out;
  qsizetype i = 0;
  while (true) {
    QString piece;
    if (i < text.size() && text[i] == u'"') {
      ++i;
      while (i < text.size()) {
        if (text[i] == u'"') {
          if (i + 1 < text.size() && text[i + 1] == u'"') {
            piece += u'"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        piece += text[i++];
      }
      // Text between the closing quote and the next delimiter belongs to the same entry.
      while (i < text.size() && text[i] != u';') piece += text[i++];
    } else {
      while (i < text.size() && text[i] != u';') piece += text[i++];
    }
    out.append(piece);
    if (i >= text.size()) break;
    ++i;  // the delimiter; one at the very end yields a last, empty entry
    if (i >= text.size()) {
      out.append(QString());
      break;
    }
  }
  return out;
}

}  // namespace vt::core
