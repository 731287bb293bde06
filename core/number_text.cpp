/*
 * Reads numbers typed as text and rounds doubles to whole numbers. Both parsers take the entire
 * text or nothing: a stray character, a missing digit or a value out of range gives nullopt, not a
 * partial result. ParseInteger checks its limit digit by digit, while ParseDecimal checks the
 * grammar itself and leaves the conversion to from_chars, which does not depend on the locale.
 */
#include "core/number_text.h"

#include <QLocale>
#include <QString>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace vt::core {

namespace {

bool IsBlank(QChar c) { return c == u' ' || c == u'\t'; }

int HexValue(QChar c) {
  const char16_t u = c.unicode();
  if (u >= u'0' && u <= u'9') return u - u'0';
  if (u >= u'a' && u <= u'f') return u - u'a' + 10;
  if (u >= u'A' && u <= u'F') return u - u'A' + 10;
  return -1;
}

}  // namespace

// Takes leading blanks, a sign, then decimal digits or hex digits after "$" or "0x". Trailing
// blanks are refused, unlike in ParseDecimal.
std::optional<std::int32_t> ParseInteger(QStringView text) {
  qsizetype i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
    negative = text[i] == u'-';
    ++i;
  }
  bool hex = false;
  if (i < text.size() && text[i] == u'$') {
    hex = true;
    ++i;
  } else if (i + 1 < text.size() && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X')) {
    hex = true;
    i += 2;
  }
  // Catches an empty text, a lone sign and a prefix without digits such as "0x".
  if (i >= text.size()) return std::nullopt;

  // The negative limit is one larger, so "-2147483648" is accepted and "2147483648" is not. Hex
  // may use all 32 bits.
  const std::uint64_t limit = hex ? 0xFFFFFFFFull : (negative ? 0x80000000ull : 0x7FFFFFFFull);
  std::uint64_t value = 0;
  for (; i < text.size(); ++i) {
    // isDigit also accepts digits of other scripts, for which subtracting '0' would give nonsense,
    // hence the ASCII test.
    const int digit = hex ? HexValue(text[i]) : (text[i].isDigit() && text[i].unicode() < 128
                                                     ? text[i].unicode() - u'0'
                                                     : -1);
    if (digit < 0) return std::nullopt;
    value = value * (hex ? 16 : 10) + static_cast<std::uint64_t>(digit);
    // Testing after each digit keeps value within 32 bits before the next multiplication, so the
    // 64-bit sum cannot overflow.
    if (value > limit) return std::nullopt;
  }
  const auto bits = static_cast<std::uint32_t>(value);
  // Hex digits are read as a 32-bit two's complement pattern: "$FFFFFFFF" is -1. A minus sign then
  // negates that result, so "-$10" is -16.
  const auto magnitude = static_cast<std::int64_t>(hex ? static_cast<std::int32_t>(bits) : static_cast<std::int64_t>(value));
  return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

// With a comma as separator, " +1,5e3 " is rewritten to "1.5e3" and gives 1500, while "1.5" stops
// at the point and is refused.
std::optional<double> ParseDecimal(QStringView text, QChar decimalSeparator) {
  qsizetype begin = 0;
  qsizetype end = text.size();
  while (begin < end && IsBlank(text[begin])) ++begin;
  while (end > begin && IsBlank(text[end - 1])) --end;

  // Rewrite into the C form that from_chars reads, checking the grammar on the way.
  std::string c;
  qsizetype i = begin;
  if (i < end && (text[i] == u'+' || text[i] == u'-')) {
    // A leading plus is dropped because from_chars does not accept one.
    if (text[i] == u'-') c.push_back('-');
    ++i;
  }
  int mantissaDigits = 0;
  bool separatorSeen = false;
  for (; i < end; ++i) {
    const QChar ch = text[i];
    if (ch.unicode() >= u'0' && ch.unicode() <= u'9') {
      c.push_back(static_cast<char>(ch.unicode()));
      ++mantissaDigits;
    } else if (ch == decimalSeparator && !separatorSeen) {
      c.push_back('.');
      separatorSeen = true;
    } else {
      break;
    }
  }
  // Digits on one side of the separator are enough, so ",5" passes and a lone "," does not.
  if (mantissaDigits == 0) return std::nullopt;
  if (i < end && (text[i] == u'e' || text[i] == u'E')) {
    c.push_back('e');
    ++i;
    if (i < end && (text[i] == u'+' || text[i] == u'-')) c.push_back(static_cast<char>(text[i++].unicode()));
    int exponentDigits = 0;
    for (; i < end && text[i].unicode() >= u'0' && text[i].unicode() <= u'9'; ++i) {
      c.push_back(static_cast<char>(text[i].unicode()));
      ++exponentDigits;
    }
    if (exponentDigits == 0) return std::nullopt;
  }
  if (i != end) return std::nullopt;

  double value = 0;
  const auto [ptr, ec] = std::from_chars(c.data(), c.data() + c.size(), value);
  // A value too large for a double, such as 1e999, comes back as an error code and is refused
  // here.
  if (ec != std::errc() || ptr != c.data() + c.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

QChar LocaleDecimalSeparator() {
  const QString point = QLocale::system().decimalPoint();
  // The parser compares single characters, so a locale whose separator is not exactly one falls
  // back to the point.
  return point.size() == 1 ? point.front() : QChar(u'.');
}

std::int64_t RoundHalfEven(double value) {
  // Converting a double beyond the 64-bit range is undefined: saturate instead.
  constexpr double kTwoTo63 = 9223372036854775808.0;
  if (std::isnan(value)) return 0;
  // The largest 64-bit integer has no exact double, so the test uses 2^63, the first value that no
  // longer fits.
  if (value >= kTwoTo63) return std::numeric_limits<std::int64_t>::max();
  if (value <= -kTwoTo63) return std::numeric_limits<std::int64_t>::min();
  // 2.5 gives 2 and 3.5 gives 4.
  return static_cast<std::int64_t>(std::nearbyint(value));  // the default mode is half to even
}

}  // namespace vt::core
