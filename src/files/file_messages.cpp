// Messages of the file writers, routed through the message hook of the platform layer.
#include "files/file_messages.h"

#include "platform/message_hook.h"
#include "texts/texts.h"

namespace k740 {

void ShowFileMessage(int textId, int captionId) {
    ShowMessage(CaptionById(captionId), TextById(textId), MessageIcon::Exclamation);
}

} // namespace k740
