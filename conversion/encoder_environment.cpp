/*
 * Takes the first non-empty of the three locale variables and, unless it names UTF-8, overrides it
 * in a copy of the environment.
 */
#include "conversion/encoder_environment.h"

namespace vt::conversion {
namespace {

bool IsUtf8Locale(const QString& name) {
  const QString lower = name.toLower();
  return lower.contains(u"utf-8") || lower.contains(u"utf8");
}

}  // namespace

QProcessEnvironment EncoderEnvironment(const QProcessEnvironment& environment) {
  QString locale;
  for (const char16_t* key : {u"LC_ALL", u"LC_CTYPE", u"LANG"}) {
    locale = environment.value(QString::fromUtf16(key));
    // An empty variable counts as unset, so the next one decides.
    if (!locale.isEmpty()) break;
  }
  QProcessEnvironment result = environment;
  // LC_ALL outranks the other two, so they can stay as they are.
  if (!IsUtf8Locale(locale)) result.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
  return result;
}

}  // namespace vt::conversion
