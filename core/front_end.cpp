/*
 * Picks the title for a message kind from the message table; a value outside the enumerators gives
 * an empty text.
 */
#include "core/front_end.h"

#include "core/message_table.h"

namespace vt::core {

QString MessageTitle(MessageKind kind) {
  switch (kind) {
    case MessageKind::Error: return Message(MessageId::TitleError);
    case MessageKind::Warning: return Message(MessageId::TitleWarning);
    case MessageKind::Information: return Message(MessageId::TitleInformation);
  }
  return {};
}

}  // namespace vt::core
