#pragma once
// Helpers of the conversion tests: source files made with sox, lame, oggenc and ffmpeg in a
// temporary folder, and measurements of the outputs (decoded with ffmpeg, tags read with
// ffprobe, level read with sox).

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdint>
#include <vector>

#include "audio/audio_fixtures.h"

namespace vt::conversion::testing {

using audio::testing::RunTool;

// A sine WAV of the given length, rate and channels; amplitude 0..1 of full scale.
inline bool MakeSineWav(const QString& path, double seconds, int channels, double hz = 440,
                        double amplitude = 0.5, int rate = 44100) {
  QDir().mkpath(QFileInfo(path).path());
  return audio::testing::WriteTestWav(path, rate, channels,
                                      audio::testing::Sine(hz, seconds, rate, channels, amplitude));
}

// Encodes a WAV into path by its extension (.mp3 with lame, .ogg with oggenc, .m4a with
// ffmpeg's AAC); extra are the encoder's tag options.
inline bool EncodeFixture(const QString& wav, const QString& path, const QStringList& extra = {}) {
  if (path.endsWith(u".mp3"))
    return RunTool(QStringLiteral("lame"), QStringList{QStringLiteral("--quiet"), QStringLiteral("--add-id3v2")} +
                                               extra + QStringList{wav, path})
               .ExitCode == 0;
  if (path.endsWith(u".ogg"))
    return RunTool(QStringLiteral("oggenc"),
                   QStringList{QStringLiteral("-Q")} + extra + QStringList{QStringLiteral("-o"), path, wav})
               .ExitCode == 0;
  if (path.endsWith(u".m4a"))
    return audio::testing::Ffmpeg({QStringLiteral("-i"), wav, QStringLiteral("-c:a"), QStringLiteral("aac"),
                                   QStringLiteral("-b:a"), QStringLiteral("128k"), path});
  return false;
}

struct Decoded {
  int Rate = 0;
  int Channels = 0;
  std::vector<std::int16_t> Samples;  // interleaved
  [[nodiscard]] double Seconds() const {
    return Rate > 0 && Channels > 0 ? double(Samples.size()) / Channels / Rate : 0;
  }
  [[nodiscard]] double Frequency() const {
    return audio::testing::DominantFrequency(audio::testing::Channel(Samples, Channels, 0), Rate);
  }
};

// Decodes any file ffmpeg reads into 16-bit PCM (the decoder trims encoder delay and padding).
inline Decoded Decode(const QString& path) {
  Decoded d;
  const QString wav = path + QStringLiteral(".decoded.wav");
  if (!audio::testing::Ffmpeg({QStringLiteral("-i"), path, QStringLiteral("-c:a"), QStringLiteral("pcm_s16le"),
                               QStringLiteral("-f"), QStringLiteral("wav"), wav}))
    return d;
  QFile f(wav);
  if (!f.open(QIODevice::ReadOnly)) return d;
  const QByteArray bytes = f.readAll();
  f.close();
  QFile::remove(wav);
  auto le = [&](qsizetype at, int n) {
    std::uint32_t v = 0;
    for (int k = n - 1; k >= 0; --k) v = (v << 8) | std::uint8_t(bytes.at(at + k));
    return v;
  };
  for (qsizetype at = 12; at + 8 <= bytes.size();) {
    const QByteArray id = bytes.mid(at, 4);
    const std::uint32_t size = le(at + 4, 4);
    if (id == "fmt ") {
      d.Channels = int(le(at + 10, 2));
      d.Rate = int(le(at + 12, 4));
    } else if (id == "data") {
      const qsizetype n = std::min<qsizetype>(size, bytes.size() - at - 8) / 2;
      d.Samples.resize(std::size_t(n));
      if (n > 0) std::memcpy(d.Samples.data(), bytes.constData() + at + 8, std::size_t(n) * 2);
      break;
    }
    at += 8 + size + (size & 1);
  }
  return d;
}

inline QByteArray ReadAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// One field of the first audio stream as ffprobe shows it ("codec_name", "sample_rate"...).
inline QString ProbeStreamField(const QString& path, const QString& field) {
  QProcess p;
  p.setStandardInputFile(QProcess::nullDevice());
  p.start(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"),
                                      QStringLiteral("a:0"), QStringLiteral("-show_entries"), QStringLiteral("stream=") + field,
                                      QStringLiteral("-of"), QStringLiteral("default=nw=1:nk=1"), path});
  p.waitForFinished(60000);
  return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// The tags ffprobe finds in the container and the first stream, keys in lower case. Only
// ffprobe's standard output is read; its complaints go elsewhere.
inline QMap<QString, QString> ProbeTags(const QString& path) {
  QProcess p;
  p.setStandardInputFile(QProcess::nullDevice());
  p.start(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                                      QStringLiteral("format_tags:stream_tags"), QStringLiteral("-of"),
                                      QStringLiteral("json"), path});
  p.waitForFinished(60000);
  QMap<QString, QString> tags;
  const QJsonObject root = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
  const auto take = [&](const QJsonObject& object) {
    for (auto it = object.begin(); it != object.end(); ++it) tags.insert(it.key().toLower(), it.value().toString());
  };
  for (const auto& stream : root.value(u"streams").toArray()) take(stream.toObject().value(u"tags").toObject());
  take(root.value(u"format").toObject().value(u"tags").toObject());
  return tags;
}

// The text of the first ID3v2.3 COMM frame of an MP3, read by hand: lame 3.100 writes it in
// UTF-16 with an empty description that has no byte-order mark, which ffprobe refuses to read.
inline QString Id3v2Comment(const QString& path) {
  const QByteArray b = ReadAll(path);
  const qsizetype at = b.indexOf("COMM");
  if (at < 0 || at + 10 > b.size()) return {};
  const qsizetype size = (qsizetype(std::uint8_t(b[at + 4])) << 24) | (qsizetype(std::uint8_t(b[at + 5])) << 16) |
                         (qsizetype(std::uint8_t(b[at + 6])) << 8) | qsizetype(std::uint8_t(b[at + 7]));
  const QByteArray frame = b.mid(at + 10, size);
  if (frame.size() < 4) return {};
  const char encoding = frame[0];
  QByteArray rest = frame.mid(4);  // after the encoding byte and the language
  if (encoding == 0) {
    const qsizetype end = rest.indexOf('\0');
    return QString::fromLatin1(rest.mid(end + 1));
  }
  // UTF-16: the description ends at the first aligned 00 00.
  qsizetype k = 0;
  while (k + 1 < rest.size() && !(rest[k] == 0 && rest[k + 1] == 0)) k += 2;
  QByteArray text = rest.mid(k + 2);
  bool bigEndian = false;
  if (text.startsWith("\xFE\xFF")) bigEndian = true;
  if (text.startsWith("\xFF\xFE") || text.startsWith("\xFE\xFF")) text = text.mid(2);
  QString result;
  for (qsizetype i = 0; i + 1 < text.size(); i += 2) {
    const auto lo = std::uint8_t(text[bigEndian ? i + 1 : i]);
    const auto hi = std::uint8_t(text[bigEndian ? i : i + 1]);
    const char16_t c = char16_t(lo | (hi << 8));
    if (c == 0) break;
    result += QChar(c);
  }
  return result;
}

// The largest absolute sample as sox measures it, 0..1 of full scale; -1 on failure.
inline double SoxPeak(const QString& path) {
  const QString wav = path + QStringLiteral(".peak.wav");
  if (!audio::testing::Ffmpeg({QStringLiteral("-i"), path, QStringLiteral("-c:a"), QStringLiteral("pcm_s16le"), wav}))
    return -1;
  const auto r = RunTool(QStringLiteral("sox"), {wav, QStringLiteral("-n"), QStringLiteral("stat")});
  QFile::remove(wav);
  double peak = -1;
  for (const char16_t* key : {u"Maximum amplitude:", u"Minimum amplitude:"}) {
    const QRegularExpression re(QRegularExpression::escape(QString::fromUtf16(key)) + QStringLiteral("\\s*(-?[0-9.]+)"));
    const auto m = re.match(r.Output);
    if (m.hasMatch()) peak = std::max(peak, std::abs(m.captured(1).toDouble()));
  }
  return peak;
}

// The arguments the faac stand-in recorded for output (NUL after each, program first).
inline QStringList StandInArguments(const QString& output) {
  QStringList args;
  for (const QByteArray& a : ReadAll(output + QStringLiteral(".args")).split('\0')) args << QString::fromUtf8(a);
  if (!args.isEmpty()) args.removeLast();
  return args;
}

}  // namespace vt::conversion::testing
