// Any bytes as a media file named directly: probe it as the file list does, then open it and
// decode it the way the pipeline and the preview do (floats, the copy-free view, 16-bit,
// a seek back to the start). Everything it reports must be consistent with itself.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <unistd.h>
#include <vector>

#include "audio/decoding_stream.h"
#include "audio/probe_audio_file.h"

namespace {

// Enough samples to pass every decoder's first packets, few enough to keep a run quick.
constexpr std::size_t kMaxSamples = 1 << 18;
constexpr std::size_t kBlock = 4096;

// One file per fuzzing process, in a folder of its own that goes when the process ends.
struct InputFolder {
  InputFolder() {
    QByteArray name = qgetenv("TMPDIR");
    if (name.isEmpty()) name = "/tmp";
    name += "/vt_media_fuzz_XXXXXX";
    if (!::mkdtemp(name.data())) std::abort();
    Path = QFile::decodeName(name);
  }
  ~InputFolder() { QDir(Path).removeRecursively(); }
  QString Path;
};

const QString& InputPath() {
  static const InputFolder folder;
  static const QString path = folder.Path + QStringLiteral("/input");
  return path;
}

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

void Decode(vt::audio::DecodingStream& stream) {
  const int channels = stream.Channels();
  Check(channels > 0 && stream.SampleRate() > 0);
  const auto frames = static_cast<std::size_t>(channels);
  std::vector<float> floats(kBlock * frames);
  std::vector<std::int16_t> shorts(kBlock * frames);
  std::size_t total = 0;
  for (int round = 0; total < kMaxSamples; ++round) {
    std::size_t got = 0;
    switch (round % 3) {
      case 0:
        got = stream.ReadFloat(floats.data(), floats.size());
        Check(got <= floats.size());
        break;
      case 1: {
        const float* view = nullptr;
        got = stream.PeekFloat(&view);
        Check(got == 0 || view != nullptr);
        got = std::min(got, floats.size());
        got -= got % frames;
        stream.ConsumeFloat(got);
        break;
      }
      default:
        got = stream.Read(shorts.data(), shorts.size());
        Check(got <= shorts.size());
        break;
    }
    Check(got % frames == 0);
    if (got == 0) break;
    total += got;
  }
  Check(stream.PositionSeconds() >= 0);
  // A second pass from the start is what normalising does.
  if (stream.Seek(0)) {
    const std::size_t again = stream.ReadFloat(floats.data(), floats.size());
    Check(again % frames == 0);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QString& path = InputPath();
  {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) std::abort();
    file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
  }
  const auto probed = vt::audio::ProbeAudioFile(path);
  vt::audio::OpenOptions options;
  options.Prescan = size > 0 && (data[size - 1] & 1) != 0;
  auto opened = vt::audio::DecodingStream::Open(path, options);
  // The list and the conversion must agree on what can be decoded.
  if (!options.Prescan) Check(probed.has_value() == (opened.Ok()));
  if (opened.Ok()) {
    Check(opened.Value()->LengthSeconds() >= 0);
    Decode(*opened.Value());
  }
  return 0;
}
