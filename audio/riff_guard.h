#pragma once
// A check of a RIFF file's chunk sizes before FFmpeg reads it: its WAV reader allocates a LIST
// chunk's tags at the sizes they claim, so a 120-byte file can cost it 2 GB. Any thread.

#include <QString>

namespace vt::audio {

// False for a RIFF file with a LIST chunk that claims more bytes than the file holds after it;
// true for every other file, RIFF or not, and for one that cannot be read (the opening reports
// that).
[[nodiscard]] bool RiffListsFitTheFile(const QString& path);

}  // namespace vt::audio
