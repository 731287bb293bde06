/*
 * GoogleTest finds these overloads by argument-dependent lookup, so each one sits in the namespace
 * of the type it prints: the global one for Qt's types, vt::core for TTags.
 */
#pragma once
// Lets GoogleTest print Qt strings and our records readably in failure messages.

#include <QString>
#include <QStringList>
#include <ostream>

#include "core/tags.h"

inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

inline void PrintTo(const QStringList& list, std::ostream* os) {
  *os << '{';
  // The separator goes before every item but the first, so an empty list prints as {}.
  for (qsizetype i = 0; i < list.size(); ++i) *os << (i ? ", \"" : "\"") << list[i].toStdString() << '"';
  *os << '}';
}

namespace vt::core {
inline void PrintTo(const TTags& t, std::ostream* os) {
  *os << "{track " << t.TrackNo << ", title \"" << t.Title.toStdString() << "\", artist \""
      << t.Artist.toStdString() << "\", album \"" << t.Album.toStdString() << "\", year " << t.Year
      << ", comment \"" << t.Comment.toStdString() << "\"}";
}
}  // namespace vt::core
