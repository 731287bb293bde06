/*
 * Maps file-name bytes to UTF-16 text and back without loss. DecodeFileName asks
 * ValidSequenceLength at each position and stores a byte that starts no valid sequence as one
 * escape unit; EncodeFileName reverses this, with AppendUtf8 for the ordinary characters. This
 * works because no valid sequence decodes to a surrogate, so a lone unit in the escape range
 * stands for a raw byte. Each walk over text must therefore test for a surrogate pair before it
 * tests for an escape.
 */
#include "core/file_name_bytes.h"

namespace vt::core {
namespace {

constexpr char16_t kEscapeBase = 0xDC00;  // + byte (0x80..0xFF)

bool IsEscape(char16_t unit) { return unit >= 0xDC80 && unit <= 0xDCFF; }

bool IsContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// The length of the valid UTF-8 sequence at p (1 to 4), or 0 when the byte there starts none.
// Only shortest forms of scalar values count: no overlong forms, no surrogates, nothing above
// U+10FFFF.
int ValidSequenceLength(const unsigned char* p, qsizetype left, char32_t& value) {
  // Read without a check, so left must be at least 1.
  const unsigned char b0 = p[0];
  if (b0 < 0x80) {
    value = b0;
    return 1;
  }
  int length = 0;
  char32_t v = 0;
  char32_t minimum = 0;
  // C0 and C1 could only begin overlong forms, and F5 upward only values above U+10FFFF.
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    length = 2;
    v = b0 & 0x1F;
    minimum = 0x80;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    length = 3;
    v = b0 & 0x0F;
    minimum = 0x800;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    length = 4;
    v = b0 & 0x07;
    minimum = 0x10000;
  } else {
    return 0;
  }
  // Tested before the loop, so that a sequence cut off by the end of the name is not read past it.
  if (left < length) return 0;
  for (int i = 1; i < length; ++i) {
    if (!IsContinuation(p[i])) return 0;
    v = (v << 6) | (p[i] & 0x3F);
  }
  // The lead byte alone does not settle it: E0 80 80 gives 0, below 0x800, and ED A0 80 gives the
  // surrogate 0xD800.
  if (v < minimum || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return 0;
  value = v;
  return length;
}

void AppendUtf8(QByteArray& out, char32_t v) {
  if (v < 0x80) {
    out.append(char(v));
  } else if (v < 0x800) {
    out.append(char(0xC0 | (v >> 6))).append(char(0x80 | (v & 0x3F)));
  } else if (v < 0x10000) {
    out.append(char(0xE0 | (v >> 12))).append(char(0x80 | ((v >> 6) & 0x3F))).append(char(0x80 | (v & 0x3F)));
  } else {
    out.append(char(0xF0 | (v >> 18)))
        .append(char(0x80 | ((v >> 12) & 0x3F)))
        .append(char(0x80 | ((v >> 6) & 0x3F)))
        .append(char(0x80 | (v & 0x3F)));
  }
}

}  // namespace

QString DecodeFileName(QByteArrayView bytes) {
  QString text;
  text.reserve(bytes.size());
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const qsizetype n = bytes.size();
  qsizetype i = 0;
  while (i < n) {
    char32_t value = 0;
    const int length = ValidSequenceLength(p + i, n - i, value);
    if (length == 0) {
      text.append(QChar(char16_t(kEscapeBase + p[i])));
      // Only one byte is consumed, so a character right after it is still found: E2 82 41 gives
      // U+DCE2, U+DC82 and "A".
      ++i;
      continue;
    }
    if (value >= 0x10000) {
      const char32_t s = value - 0x10000;
      text.append(QChar(char16_t(0xD800 + (s >> 10)))).append(QChar(char16_t(0xDC00 + (s & 0x3FF))));
    } else {
      text.append(QChar(char16_t(value)));
    }
    i += length;
  }
  return text;
}

QByteArray EncodeFileName(const QString& text) {
  QByteArray out;
  out.reserve(text.size());
  const qsizetype n = text.size();
  for (qsizetype i = 0; i < n; ++i) {
    const char16_t unit = text[i].unicode();
    // The low half of a pair may lie in the escape range: D83D DC80 is U+1F480, not the byte 0x80.
    if (QChar::isHighSurrogate(unit) && i + 1 < n && QChar::isLowSurrogate(text[i + 1].unicode())) {
      AppendUtf8(out, QChar::surrogateToUcs4(unit, text[i + 1].unicode()));
      ++i;
    } else if (IsEscape(unit)) {
      out.append(char(unit - kEscapeBase));
    } else if (QChar::isSurrogate(unit)) {
      AppendUtf8(out, 0xFFFD);
    } else {
      AppendUtf8(out, unit);
    }
  }
  return out;
}

QString DisplayFileName(const QString& text) {
  if (!HasUndecodableBytes(text)) return text;
  QString shown;
  shown.reserve(text.size() + 8);
  const qsizetype n = text.size();
  for (qsizetype i = 0; i < n; ++i) {
    const char16_t unit = text[i].unicode();
    // A proper pair stays; only a lone escape is a raw byte.
    if (QChar::isHighSurrogate(unit) && i + 1 < n && QChar::isLowSurrogate(text[i + 1].unicode())) {
      shown.append(text[i]).append(text[i + 1]);
      ++i;
    } else if (IsEscape(unit)) {
      // 0xDCE9 is shown as \xE9; toUpper applies to the digits alone, so the "x" stays small.
      shown += QStringLiteral("\\x") +
               QString::number(unsigned(unit - kEscapeBase), 16).toUpper().rightJustified(2, QLatin1Char('0'));
    } else {
      shown.append(text[i]);
    }
  }
  return shown;
}

bool HasUndecodableBytes(const QString& text) {
  const qsizetype n = text.size();
  for (qsizetype i = 0; i < n; ++i) {
    const char16_t unit = text[i].unicode();
    if (QChar::isHighSurrogate(unit) && i + 1 < n && QChar::isLowSurrogate(text[i + 1].unicode())) {
      // Steps over the low half, which on its own could pass for an escape.
      ++i;
    } else if (IsEscape(unit)) {
      return true;
    }
  }
  return false;
}

}  // namespace vt::core
