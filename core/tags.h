#pragma once
// The tags of one list entry; travel to the output file as encoder options.

#include <QString>

namespace vt::core {

struct TTags {
  int TrackNo = -1;  // -1 = none
  QString Title;
  QString Artist;
  QString Album;
  int Year = -1;  // -1 = none
  QString Comment;

  friend bool operator==(const TTags&, const TTags&) = default;
};

}  // namespace vt::core
