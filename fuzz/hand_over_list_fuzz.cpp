// Any bytes as a hand-over list file.
#include <QByteArray>
#include <cstdint>

#include "app/command_line.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const QStringList lines = vt::app::DecodeHandOverList(bytes);
  for (const QString& line : lines) {
    for (const QChar c : line) {
      // A line break left inside an entry would mean two lines were taken as one path; the trap
      // ends the process, so the fuzzer reports the input.
      if (c == u'\r' || c == u'\n') __builtin_trap();
    }
  }
  return 0;
}
