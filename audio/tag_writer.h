#pragma once
// Writes an output file's tags with TagLib after its encoder has finished: the five fields of
// the list and everything the source had beyond them (pictures, chapters, album artist, disc,
// totals, genre, composer, full date, lyrics), each in the spelling of its container. One
// caller at a time per file; any thread.

#include <QString>

#include "core/result.h"
#include "core/tag_extras.h"
#include "core/tags.h"

namespace vt::audio {

enum class TagContainer {
  Mp3,        // ID3v2.4 (an ID3v1 block the encoder wrote is kept)
  OggVorbis,  // Vorbis comments with METADATA_BLOCK_PICTURE and CHAPTERnnn
  OggOpus,    // the same
  Flac,       // Vorbis comments with CHAPTERnnn; PICTURE blocks
  Mp4,        // MP4 atoms and covr; chapters are the muxer's (TagLib writes none)
  Wav,        // RIFF LIST/INFO text fields only
};

// tags: the fields as the output is to carry them (a track or year of -1, an empty text: left
// out, and removed where the encoder wrote one). A chapter's times are the output's.
// On failure the reason says why the file could not be tagged.
[[nodiscard]] core::Result<void> WriteTags(const QString& path, TagContainer container, const core::TTags& tags,
                                           const core::TagExtras& extras);

// The date an output carries: the source's full date when it is of the year given, else the
// year alone; nothing for year -1.
[[nodiscard]] QString OutputDate(int year, const QString& fullDate);

// "HH:MM:SS.mmm" of a time in milliseconds, as Vorbis comment chapters give it.
[[nodiscard]] QString ChapterTimeText(std::int64_t ms);

}  // namespace vt::audio
