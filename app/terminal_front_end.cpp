#include "app/terminal_front_end.h"

namespace vt::app {

void TerminalFrontEnd::ShowMessage(core::MessageKind kind, const QString& text) {
  // CR LF inside a message would leave a stray CR on a terminal; plain line breaks read better.
  QString line = core::MessageTitle(kind) + QStringLiteral(": ") + text;
  line.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  if (!line.endsWith(u'\n')) line += u'\n';
  const QByteArray bytes = line.toLocal8Bit();
  std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), m_err);
  std::fflush(m_err);
}

}  // namespace vt::app
