#include "app/command_line.h"

#include <QDir>
#include <QRegularExpression>
#include <QStringDecoder>
#include <optional>

#include "audio/stretch_parameters.h"
#include "conversion/option_tables.h"
#include "core/file_name_bytes.h"
#include "core/file_path.h"
#include "core/file_system.h"
#include "core/message_table.h"
#include "core/number_text.h"

namespace vt::app {

namespace {

// A larger "list" is no hand-over file; reading it whole would only exhaust memory.
constexpr qint64 kMaxListFileSize = 64 * 1024 * 1024;

// The switch text without its "-" or "--"; nullopt for a parameter that is no switch.
std::optional<QString> SwitchBody(const QString& parameter) {
  if (parameter.startsWith(QStringLiteral("--"))) return parameter.mid(2);
  if (parameter.startsWith(u'-')) return parameter.mid(1);
  return std::nullopt;
}

// The value after a keyword that ends in "=", matched case-insensitively as a prefix.
std::optional<QString> ValueOf(const QString& body, const char16_t* keyword) {
  const QString key = QString::fromUtf16(keyword);
  if (!body.startsWith(key, Qt::CaseInsensitive)) return std::nullopt;
  return body.mid(key.size());
}

std::optional<int> NonNegativeInteger(const QString& value) {
  const auto v = core::ParseInteger(value);
  if (!v || *v < 0) return std::nullopt;
  return *v;
}

// Applies one switch; false when it is rejected.
bool ApplySwitch(const QString& body, QChar separator, CommandLineRequest& request,
                 core::Preferences& prefs) {
  if (body.compare(u"run", Qt::CaseInsensitive) == 0) {
    request.CommandLineRun = true;
    return true;
  }
  // A speed the time-stretcher cannot take would be converted as unchanged without a word:
  // it is refused like any other bad value.
  const auto decimal = [&](const char16_t* keyword, double& target, bool (*accepted)(double)) -> std::optional<bool> {
    const auto value = ValueOf(body, keyword);
    if (!value) return std::nullopt;
    // "." as well as the locale's own separator: a script written for any locale reads the same.
    auto number = core::ParseDecimal(*value, separator);
    if (!number && separator != u'.') number = core::ParseDecimal(*value, u'.');
    if (!number || !accepted(*number)) return false;
    target = *number;
    return true;
  };
  const auto whole = [&](const char16_t* keyword, int& target) -> std::optional<bool> {
    const auto value = ValueOf(body, keyword);
    if (!value) return std::nullopt;
    const auto number = NonNegativeInteger(*value);
    if (number) target = *number;
    return number.has_value();
  };

  if (auto r = decimal(u"tempo=", request.Tempo, audio::IsAcceptedTempoScaling)) return *r;
  if (auto r = decimal(u"pitch=", request.Pitch, audio::IsAcceptedPitchShifting)) return *r;
  if (auto r = decimal(u"frequency=", request.Rate, audio::IsAcceptedPlaybackRate)) return *r;
  if (const auto value = ValueOf(body, u"output_format=")) {
    const auto format = conversion::OutputFormatNamed(*value);
    if (format) prefs.Conversion.OutputFormat = *format;
    return format.has_value();
  }
  if (const auto value = ValueOf(body, u"output_dir=")) {
    if (value->isEmpty()) return false;
    core::PromoteDestFolder(prefs.Conversion.DestFolders, *value);
    return true;
  }
  if (auto r = whole(u"sequence_length=", prefs.SequenceLength)) return *r;
  if (auto r = whole(u"seek_window=", prefs.SeekWindow)) return *r;
  if (auto r = whole(u"overlap_length=", prefs.OverlapLength)) return *r;
  if (const auto value = ValueOf(body, u"jobs=")) {
    const auto number = NonNegativeInteger(*value);
    if (!number || *number > core::kMaxConversionJobs) return false;
    prefs.ConversionJobs = *number;
    return true;
  }
  // For this run only, as the switches below: nothing is saved by them.
  const auto flag = [&](const char16_t* keyword, bool& target) -> std::optional<bool> {
    const auto value = ValueOf(body, keyword);
    if (!value) return std::nullopt;
    if (*value != u"0" && *value != u"1") return false;
    target = *value == u"1";
    return true;
  };
  if (auto r = flag(u"playlist=", prefs.Conversion.CreatePlaylist)) return *r;
  if (auto r = flag(u"open_folder=", prefs.Conversion.OpenDestFolder)) return *r;
  if (auto r = flag(u"normalize=", prefs.Conversion.NormalizeVolume)) return *r;
  if (auto r = flag(u"mono=", prefs.Conversion.DownmixToMono)) return *r;
  // 0 (or "off") turns the option off for the run; another value turns it on with that value.
  const auto optional = [&](const char16_t* keyword, bool& on, double& target, double low,
                            double high) -> std::optional<bool> {
    if (const auto value = ValueOf(body, keyword); value && value->compare(u"off", Qt::CaseInsensitive) == 0) {
      on = false;
      return true;
    }
    double number = 0;
    const auto r = decimal(keyword, number, [](double) { return true; });
    if (!r || !*r) return r;
    if (number == 0) {
      on = false;
      return true;
    }
    if (!(number >= low && number <= high)) return false;
    on = true;
    target = number;
    return true;
  };
  core::ConversionOptions& c = prefs.Conversion;
  if (auto r = optional(u"shorten_pauses=", c.ShortenPauses, c.LongestPause, core::kMinLongestPause,
                        core::kMaxLongestPause)) {
    return *r;
  }
  if (auto r = optional(u"loudness=", c.NormalizeLoudness, c.LoudnessTarget, core::kMinLoudnessTarget,
                        core::kMaxLoudnessTarget)) {
    return *r;
  }
  if (const auto value = ValueOf(body, u"content=")) {
    if (value->compare(u"speech", Qt::CaseInsensitive) == 0) {
      prefs.StretchContent = core::StretchContent::Speech;
    } else if (value->compare(u"music", Qt::CaseInsensitive) == 0) {
      prefs.StretchContent = core::StretchContent::Music;
    } else {
      return false;
    }
    return true;
  }
  if (const auto value = ValueOf(body, u"overwrite=")) {
    using core::OverwriteMode;
    static const std::pair<const char16_t*, OverwriteMode> kModes[] = {
        {u"ask", OverwriteMode::Ask}, {u"skip", OverwriteMode::Skip},
        {u"replace", OverwriteMode::Replace}, {u"rename", OverwriteMode::Rename}};
    for (const auto& [name, mode] : kModes) {
      if (value->compare(QStringView(name), Qt::CaseInsensitive) == 0) {
        prefs.Conversion.OverwritingOption = mode;
        return true;
      }
    }
    return false;
  }
  if (const auto value = ValueOf(body, u"engine=")) {
    if (value->compare(u"standard", Qt::CaseInsensitive) == 0) {
      prefs.TimeStretchEngine = core::TimeStretchEngine::Standard;
    } else if (value->compare(u"hq", Qt::CaseInsensitive) == 0) {
      prefs.TimeStretchEngine = core::TimeStretchEngine::HighQuality;
    } else {
      return false;
    }
    return true;
  }
  return false;
}

// A lone surrogate cannot be turned into a file name; U+FFFD makes the line name nothing.
QString ReplaceLoneSurrogates(QString text) {
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
      ++i;
    } else if (text[i].isSurrogate()) {
      text[i] = QChar(QChar::ReplacementCharacter);
    }
  }
  return text;
}

}  // namespace

qsizetype EndOfSwitches(const QStringList& parameters) {
  const qsizetype end = parameters.indexOf(QStringLiteral("--"));
  return end < 0 ? parameters.size() : end;
}

bool IsRunSwitch(const QString& parameter) {
  const auto body = SwitchBody(parameter);
  return body && body->compare(u"run", Qt::CaseInsensitive) == 0;
}

QStringList DecodeHandOverList(const QByteArray& bytes) {
  QString text;
  if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
    const bool little = bytes.startsWith("\xFF\xFE");
    QByteArray body = bytes.mid(2);
    if (body.size() % 2 != 0) body.chop(1);  // a cut last code unit cannot be read
    QStringDecoder decoder(little ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE,
                           QStringDecoder::Flag::Stateless);
    text = ReplaceLoneSurrogates(decoder(body));
  } else {
    // Bytes that are no UTF-8 are kept as the file-name mapping keeps them, so that a Latin-1
    // name in a list names its file.
    const QByteArrayView body = bytes.startsWith("\xEF\xBB\xBF") ? QByteArrayView(bytes).sliced(3) : QByteArrayView(bytes);
    text = core::DecodeFileName(body);
  }

  QStringList lines;
  qsizetype start = 0;
  const qsizetype n = text.size();
  while (start < n) {
    qsizetype i = start;
    while (i < n && text[i] != u'\r' && text[i] != u'\n') ++i;
    // No path holds a NUL: such a line comes from a file that is no list at all.
    const QString line = text.mid(start, i - start);
    if (!line.contains(QChar(u'\0'))) lines.append(line);
    if (i < n && text[i] == u'\r' && i + 1 < n && text[i + 1] == u'\n') ++i;
    start = i + 1;
  }
  return lines;
}

QString HandOverTemporaryFolder() {
  // The rule vltext writes by.
  const QString fromEnv = core::PathFromEnvironment("TMPDIR");
  return QDir::cleanPath(QDir(core::CurrentDirectory()).absoluteFilePath(fromEnv.isEmpty() ? QStringLiteral("/tmp") : fromEnv));
}

bool IsHandOverListFile(const QString& path, const QString& temporaryFolder) {
  static const QRegularExpression kName(QStringLiteral("^VTL[0-9A-Fa-f]+\\.TMP$"));
  if (!kName.match(core::FileNameOfPath(path)).hasMatch()) return false;
  const core::PathInfo info = core::StatPath(path);
  if (!info.IsRegularFile || info.IsSymLink) return false;
  const QString folder = core::CanonicalPath(core::FolderOfPath(path));
  return !folder.isEmpty() && folder == core::CanonicalPath(temporaryFolder);
}

std::optional<QStringList> ReadHandOverListFile(const QString& path, const QString& temporaryFolder) {
  // Only regular files: a FIFO or device named here would block or never end.
  QByteArray bytes;
  if (!core::ReadWholeFile(path, kMaxListFileSize, bytes)) return std::nullopt;
  // Whatever else "@" names (a typo, a file that merely begins with "@") is read but kept.
  if (IsHandOverListFile(path, temporaryFolder)) (void)core::RemoveFile(path);  // a failed deletion is not reported
  return DecodeHandOverList(bytes);
}

CommandLineRequest ParseCommandLine(const QStringList& parameters, const QString& currentDir,
                                    QChar decimalSeparator, core::Preferences& prefs,
                                    core::FrontEnd& frontEnd) {
  CommandLineRequest request;
  const QDir cwd(currentDir);
  const qsizetype endOfSwitches = EndOfSwitches(parameters);
  for (qsizetype i = 0; i < parameters.size(); ++i) {
    const QString& parameter = parameters[i];
    bool accepted = true;
    if (i == endOfSwitches) continue;
    if (i > endOfSwitches) {
      // After "--" every parameter is a path, also one that begins with "-" or "@".
      if (!parameter.isEmpty())
        request.PathEntries.push_back({QDir::cleanPath(cwd.absoluteFilePath(parameter)), PathOrigin::Parameter});
      continue;
    }
    if (parameter.isEmpty()) {
      accepted = false;
    } else if (const auto body = SwitchBody(parameter)) {
      accepted = ApplySwitch(*body, decimalSeparator, request, prefs);
    } else if (parameter.startsWith(u'@')) {
      const QString listPath = parameter.mid(1);
      const auto lines = listPath.isEmpty()
                             ? std::nullopt
                             : ReadHandOverListFile(QDir::cleanPath(cwd.absoluteFilePath(listPath)), HandOverTemporaryFolder());
      if (lines) {
        for (const QString& line : *lines) request.PathEntries.push_back({line, PathOrigin::ListLine});
      } else if (!listPath.isEmpty()) {
        request.UnreadableListFiles.append(QDir::cleanPath(cwd.absoluteFilePath(listPath)));
      }
    } else {
      request.PathEntries.push_back({QDir::cleanPath(cwd.absoluteFilePath(parameter)), PathOrigin::Parameter});
    }
    if (!accepted) {
      frontEnd.ShowMessage(core::MessageKind::Warning,
                           core::Message(core::MessageId::InvalidCommandLineParameter).arg(parameter));
    }
  }
  return request;
}

}  // namespace vt::app
