#pragma once
// The environment an outside encoder is started with: the program's own, with a UTF-8 locale,
// because lame and oggenc read their arguments (the tags) in the locale's character set.

#include <QProcessEnvironment>

namespace vt::conversion {

// environment as it is when its locale (LC_ALL, else LC_CTYPE, else LANG) is UTF-8; otherwise
// with LC_ALL=C.UTF-8.
[[nodiscard]] QProcessEnvironment EncoderEnvironment(const QProcessEnvironment& environment);

}  // namespace vt::conversion
