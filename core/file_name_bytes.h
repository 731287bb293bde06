#pragma once
// The one mapping between a file name's bytes and the program's text. File names on Linux are
// bytes, usually but not always UTF-8 (Latin-1 names from old archives and Windows copies are
// not). Valid UTF-8 is decoded as such; every byte that is not part of a valid sequence becomes
// the lone surrogate U+DC80 + (byte - 0x80) and turns back into that byte, so any name survives
// the round trip unchanged. Pure functions, any thread.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace vt::core {

// The text of a name's bytes; never fails.
[[nodiscard]] QString DecodeFileName(QByteArrayView bytes);

// The bytes of a name that DecodeFileName made, exactly; for any other text its UTF-8 (a lone
// surrogate outside U+DC80..U+DCFF, which no name decodes to, becomes U+FFFD).
[[nodiscard]] QByteArray EncodeFileName(const QString& text);

// The text for showing a name to the user: every byte that is not valid UTF-8 appears as
// "\xNN" (upper-case hexadecimal), the rest unchanged.
[[nodiscard]] QString DisplayFileName(const QString& text);

// True when the text holds a byte that is not valid UTF-8.
[[nodiscard]] bool HasUndecodableBytes(const QString& text);

}  // namespace vt::core
