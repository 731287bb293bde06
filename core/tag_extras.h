#pragma once
// The tags of a source beyond the editor's five fields: what an output carries over unchanged
// (album artist, disc, totals, genre, composer, full date, lyrics, pictures, chapters). Read by
// the audio layer; plain records, any thread.

#include <QByteArray>
#include <QString>
#include <algorithm>
#include <cstdint>
#include <tuple>
#include <vector>

namespace vt::core {

struct TagPicture {
  QByteArray Data;     // the image file's bytes, exactly as stored
  QString MimeType;    // "image/png", "image/jpeg"...
  int Type = 3;        // the ID3v2/FLAC picture type: 3 = front cover, 0 = other...
  QString Description;

  friend bool operator==(const TagPicture&, const TagPicture&) = default;
};

struct TagChapter {
  QString Title;
  std::int64_t StartMs = 0;  // milliseconds from the start of the audio
  std::int64_t EndMs = 0;    // milliseconds; never before StartMs

  friend bool operator==(const TagChapter&, const TagChapter&) = default;
};

// In the order of their starts (then ends, then titles: the same order whatever the file's).
inline void SortChapters(std::vector<TagChapter>& chapters) {
  std::sort(chapters.begin(), chapters.end(), [](const TagChapter& a, const TagChapter& b) {
    return std::tie(a.StartMs, a.EndMs, a.Title) < std::tie(b.StartMs, b.EndMs, b.Title);
  });
}

struct TagExtras {
  QString AlbumArtist;
  int DiscNumber = -1;  // -1 = none
  int DiscTotal = -1;   // -1 = none
  int TrackTotal = -1;  // -1 = none
  QString Genre;
  QString Composer;
  QString Date;  // the full recording date as stored ("2004-05-01", "2004"); empty = none
  QString Lyrics;
  std::vector<TagPicture> Pictures;
  std::vector<TagChapter> Chapters;  // in the order of their starts

  [[nodiscard]] bool IsEmpty() const { return *this == TagExtras{}; }
  friend bool operator==(const TagExtras&, const TagExtras&) = default;
};

}  // namespace vt::core
