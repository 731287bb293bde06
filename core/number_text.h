#pragma once
// Number texts as the preferences file, the command line and the tag readers write them.

#include <QChar>
#include <QStringView>
#include <cstdint>
#include <optional>

namespace vt::core {

// A signed 32-bit integer: optional leading blanks, optional sign, then decimal digits or
// hexadecimal digits after "0x", "0X" or "$". Nothing may follow. Hexadecimal values up to
// FFFFFFFF are taken as 32-bit patterns (so "$FFFFFFFF" is -1); anything else out of range fails.
[[nodiscard]] std::optional<std::int32_t> ParseInteger(QStringView text);

// A decimal number written with the given decimal separator: optional blanks around it,
// optional sign, digits with at most one separator, optional exponent. No group separators,
// no infinities; the result is finite.
[[nodiscard]] std::optional<double> ParseDecimal(QStringView text, QChar decimalSeparator);

// The decimal separator of the user's numeric locale (LC_NUMERIC, LC_ALL, LANG).
[[nodiscard]] QChar LocaleDecimalSeparator();

// Nearest whole number, halves to the even neighbour (59.5 -> 60, 60.5 -> 60). The one rounding
// of the program; saturates beyond the 64-bit range, NaN gives 0.
[[nodiscard]] std::int64_t RoundHalfEven(double value);

}  // namespace vt::core
