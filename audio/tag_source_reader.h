#pragma once
// Reads where a file's tags come from, with TagLib: its raw ID3 blocks, its Vorbis comments,
// its Windows Media attributes and its MP4 metadata as "KEY=value" strings under their names
// in the file, and everything beyond the editor's five fields (pictures, chapters, album
// artist...). Used by the decoding stream when it opens a file; any thread, one file at a time.

#include <QByteArrayView>
#include <QString>

#include <cstdint>

#include "audio/decoding_stream.h"

namespace vt::audio {

// lengthMs ends a last chapter whose end the file does not give (Vorbis comment chapters).
[[nodiscard]] TagSources ReadTagSources(const QString& path, std::int64_t fileSize, StreamType type,
                                        std::int64_t lengthMs);

// The same from a file's bytes in memory, for the fuzzer; no raw ID3 blocks.
[[nodiscard]] TagSources ReadTagSourcesFromBytes(QByteArrayView bytes, StreamType type, std::int64_t lengthMs);

// "HH:MM:SS.mmm" (also "MM:SS", "SS.m", more or fewer fraction digits) in milliseconds; -1 when
// it is none.
[[nodiscard]] std::int64_t ParseChapterTime(QStringView text);

}  // namespace vt::audio
