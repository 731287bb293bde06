#include "core/preferences.h"

#include <pwd.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <array>
#include <limits>
#include <type_traits>
#include <variant>

#include "core/file_name_bytes.h"
#include "core/file_path.h"
#include "core/file_system.h"
#include "core/ini_file.h"
#include "core/number_text.h"

namespace vt::core {

namespace {

const QString kSection = QStringLiteral("Preferences");
// Counted in UTF-16 units. Only reading cuts to this length; the Save functions write the full
// text.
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

// Which save writes a key; LoadPreferences reads them all.
enum class Group {
  LastAddedDirectory,
  TimeStretch,
  Conversion,
  FileOnly,  // no dialog sets it: read, never written
};

// A member of the preferences or of their conversion options.
using Member = std::variant<QString Preferences::*, int Preferences::*, TimeStretchEngine Preferences::*,
                            StretchContent Preferences::*, QStringList ConversionOptions::*,
                            OverwriteMode ConversionOptions::*, bool ConversionOptions::*,
                            OutputFormatKind ConversionOptions::*, int ConversionOptions::*,
                            double ConversionOptions::*>;

// The values a number or a list index may have; texts and switches take any.
struct Range {
  double Min;
  double Max;
};
constexpr Range kAny{std::numeric_limits<int>::min(), std::numeric_limits<int>::max()};
constexpr Range Indexes(int count) { return {0, double(count - 1)}; }

struct Key {
  const char16_t* Name;
  Member Field;  // its default is the member's own
  Range Bounds;  // a stored value outside falls back to the default
  Group SavedBy;
};

// Every key of the file, each once. The order within a group is the order its save writes.
constexpr auto kKeys = std::to_array<Key>({
    {u"LastAddedDirectory", &Preferences::LastAddedDirectory, kAny, Group::LastAddedDirectory},
    {u"SequenceLength", &Preferences::SequenceLength, kAny, Group::TimeStretch},
    {u"SeekWindow", &Preferences::SeekWindow, kAny, Group::TimeStretch},
    {u"OverlapLength", &Preferences::OverlapLength, kAny, Group::TimeStretch},
    {u"ConversionJobs", &Preferences::ConversionJobs, {0, kMaxConversionJobs}, Group::FileOnly},
    {u"TimeStretchEngine", &Preferences::TimeStretchEngine, Indexes(kTimeStretchEngineCount), Group::TimeStretch},
    {u"StretchContent", &Preferences::StretchContent, Indexes(kStretchContentCount), Group::TimeStretch},
    {u"DestFolders", &ConversionOptions::DestFolders, kAny, Group::Conversion},
    {u"OverwritingOption", &ConversionOptions::OverwritingOption, Indexes(kOverwriteModeCount), Group::Conversion},
    {u"PreserveDirStruct", &ConversionOptions::PreserveDirStruct, kAny, Group::Conversion},
    {u"CreatePlaylist", &ConversionOptions::CreatePlaylist, kAny, Group::Conversion},
    {u"OpenDestFolder", &ConversionOptions::OpenDestFolder, kAny, Group::Conversion},
    {u"OutputFormat", &ConversionOptions::OutputFormat, Indexes(kOutputFormatCount), Group::Conversion},
    {u"MP3Bitrate", &ConversionOptions::MP3Bitrate, Indexes(kMP3BitrateCount), Group::Conversion},
    {u"MP3SampleRate", &ConversionOptions::MP3SampleRate, Indexes(kMP3SampleRateCount), Group::Conversion},
    {u"MP3AlgoQuality", &ConversionOptions::MP3AlgoQuality, Indexes(kMP3AlgoQualityCount), Group::Conversion},
    {u"OGGBitrate", &ConversionOptions::OGGBitrate, Indexes(kOGGBitrateCount), Group::Conversion},
    {u"OGGSampleRate", &ConversionOptions::OGGSampleRate, Indexes(kOGGSampleRateCount), Group::Conversion},
    {u"AACQuantizationQuality", &ConversionOptions::AACQuantizationQuality, Indexes(kAACQualityCount),
     Group::Conversion},
    {u"M4BQuantizationQuality", &ConversionOptions::M4BQuantizationQuality, Indexes(kAACQualityCount),
     Group::Conversion},
    {u"FLACCompressionLevel", &ConversionOptions::FLACCompressionLevel, Indexes(kFLACCompressionLevelCount),
     Group::Conversion},
    {u"OpusBitrate", &ConversionOptions::OpusBitrate, Indexes(kOpusBitrateCount), Group::Conversion},
    {u"DownmixToMono", &ConversionOptions::DownmixToMono, kAny, Group::Conversion},
    {u"NormalizeVolume", &ConversionOptions::NormalizeVolume, kAny, Group::Conversion},
    {u"ShortenPauses", &ConversionOptions::ShortenPauses, kAny, Group::Conversion},
    {u"LongestPause", &ConversionOptions::LongestPause, {kMinLongestPause, kMaxLongestPause}, Group::Conversion},
    {u"PauseThreshold", &ConversionOptions::PauseThreshold, {kMinPauseThreshold, kMaxPauseThreshold},
     Group::Conversion},
    {u"NormalizeLoudness", &ConversionOptions::NormalizeLoudness, kAny, Group::Conversion},
    {u"LoudnessTarget", &ConversionOptions::LoudnessTarget, {kMinLoudnessTarget, kMaxLoudnessTarget},
     Group::Conversion},
    {u"TruePeakCeiling", &ConversionOptions::TruePeakCeiling, {kMinTruePeakCeiling, kMaxTruePeakCeiling},
     Group::Conversion},
});

template <typename T>
T& At(Preferences& p, T Preferences::*member) { return p.*member; }
template <typename T>
T& At(Preferences& p, T ConversionOptions::*member) { return p.Conversion.*member; }
template <typename T>
const T& At(const Preferences& p, T Preferences::*member) { return p.*member; }
template <typename T>
const T& At(const Preferences& p, T ConversionOptions::*member) { return p.Conversion.*member; }

QString Read(const Reader& r, const QString& name, const QString& fallback, Range) { return r.String(name, fallback); }
QStringList Read(const Reader& r, const QString& name, const QStringList& fallback, Range) {
  return DecodeDestFolders(r.String(name, EncodeDestFolders(fallback)));
}
bool Read(const Reader& r, const QString& name, bool fallback, Range) { return r.Boolean(name, fallback); }
int Read(const Reader& r, const QString& name, int fallback, Range range) {
  return r.Integer(name, fallback, static_cast<int>(range.Min), static_cast<int>(range.Max));
}
double Read(const Reader& r, const QString& name, double fallback, Range range) {
  return r.Decimal(name, fallback, range.Min, range.Max);
}
// An enum is stored as its value.
template <typename E>
  requires std::is_enum_v<E>
E Read(const Reader& r, const QString& name, E fallback, Range range) {
  return static_cast<E>(Read(r, name, static_cast<int>(fallback), range));
}

QString Text(const QString& s) { return s; }
QString Text(const QStringList& folders) { return EncodeDestFolders(folders); }
QString Text(bool b) { return b ? QStringLiteral("1") : QStringLiteral("0"); }
QString Text(int i) { return QString::number(i); }
QString Text(double d) { return QString::number(d); }
template <typename E>
  requires std::is_enum_v<E>
QString Text(E e) { return Text(static_cast<int>(e)); }

// The file is read and written through the file-name mapping: Qt's file classes name another
// file when the path's bytes are not UTF-8. Larger files are not ours and are refused.
constexpr qint64 kMaxIniFileSize = 16 * 1024 * 1024;

// No value means the file could not be read within the size limit. LoadPreferences then runs on
// defaults, while Save must stop, or it would replace unread content with just its own keys.
std::optional<IniFile> LoadIniFile(const QString& iniPath) {
  QByteArray bytes;
  if (!ReadWholeFile(iniPath, kMaxIniFileSize, bytes)) return std::nullopt;
  return IniFile::FromBytes(bytes);
}

// Writes the keys of one group; a file that cannot be read or written is left alone.
void Save(const Preferences& prefs, Group group) {
  if (prefs.IniPath.isEmpty()) return;  // no place to keep them (no home folder)
  EnsurePreferencesFile(prefs.IniPath);
  auto file = LoadIniFile(prefs.IniPath);
  if (!file) return;
  for (const Key& key : kKeys) {
    if (key.SavedBy != group) continue;
    std::visit([&](auto member) { file->SetValue(kSection, QString::fromUtf16(key.Name), Text(At(prefs, member))); },
               key.Field);
  }
  (void)ReplaceFileContent(prefs.IniPath, file->ToBytes());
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
  // An empty text is not an absolute path, so an unset variable needs no test of its own here or
  // for HOME below.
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
  const Preferences defaults;
  for (const Key& key : kKeys) {
    std::visit([&](auto member) { At(p, member) = Read(r, QString::fromUtf16(key.Name), At(defaults, member), key.Bounds); },
               key.Field);
  }
  return p;
}

// Anything that exists under this name is left as it is. FF FE is the byte order mark of UTF-16
// little-endian text. The QFile closes when the function returns, so the load that follows in Save
// sees both bytes. A failed open is silent here.
void EnsurePreferencesFile(const QString& iniPath) {
  if (StatPath(iniPath).Exists) return;
  QFile f;
  // NewOnly: a file that appeared meanwhile, or a dangling link, is never overwritten.
  if (OpenFile(f, iniPath, QIODevice::WriteOnly | QIODevice::NewOnly)) f.write("\xFF\xFE", 2);
}

void SaveLastAddedDirectory(const Preferences& prefs) { Save(prefs, Group::LastAddedDirectory); }
void SaveTimeStretchPreferences(const Preferences& prefs) { Save(prefs, Group::TimeStretch); }
void SaveConversionPreferences(const Preferences& prefs) { Save(prefs, Group::Conversion); }

void PromoteDestFolder(QStringList& destFolders, const QString& folder) {
  // Paths compare as the file system does: case-sensitively.
  destFolders.removeOne(folder);
  // With A,B,C,D,E in the list, promoting C gives C,A,B,D,E, while promoting F gives six entries
  // and E is dropped. One removal is enough as long as the list came in with at most five.
  destFolders.insert(0, folder);
  if (destFolders.size() > kMaxDestFolders) destFolders.removeAt(kMaxDestFolders);
}

QString EncodeDestFolders(const QStringList& folders) {
  // A single empty entry would join to an empty text, which decodes to an empty list. The pair of
  // quotes keeps the two apart.
  if (folders.size() == 1 && folders.front().isEmpty()) return QStringLiteral("\"\"");
  QStringList pieces;
  pieces.reserve(folders.size());
  for (const QString& f : folders) {
    // Inner quotes are doubled before the outer ones are added: the entries a;b and c"d become
    // "a;b";"c""d".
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

// Reads one entry per round and accepts any text. An empty text is no entries, but "a;" is two, a
// and an empty one, just as the encoder writes them.
QStringList DecodeDestFolders(const QString& text) {
  QStringList out;
  if (text.isEmpty()) return out;
  qsizetype i = 0;
  while (true) {
    QString piece;
    if (i < text.size() && text[i] == u'"') {
      ++i;
      // Inside quotes a semicolon is ordinary text. If the closing quote is missing, the entry
      // runs to the end of the text.
      while (i < text.size()) {
        if (text[i] == u'"') {
          // Two quotes in a row stand for one quote in the entry; a single one closes the quoted
          // part. The length test keeps a quote at the very end from reading past the text.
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
