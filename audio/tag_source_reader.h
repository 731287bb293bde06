#pragma once
// Reads where a file's tags come from: its ID3 blocks, its Vorbis comments exactly as stored,
// and the Windows Media and MP4 metadata under their names in the file. Used by the decoding
// stream when it opens a file; any thread, one file at a time.

#include <QString>

#include <cstdint>

#include "audio/decoding_stream.h"

struct AVDictionary;

namespace vt::audio {

// formatMetadata and streamMetadata are the demuxer's dictionaries of the file and of its audio
// stream (either may be null).
[[nodiscard]] TagSources ReadTagSources(const QString& path, std::int64_t fileSize, StreamType type,
                                        const AVDictionary* formatMetadata, const AVDictionary* streamMetadata);

}  // namespace vt::audio
