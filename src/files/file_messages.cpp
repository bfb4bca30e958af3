// Messages of the file writers, routed through the message hook of the platform layer.
#include "files/file_messages.h"

#include "platform/message_hook.h"

#include <string>

namespace k740 {

namespace {

// The wording lives in the text library; until it is linked here the id stands in for it.
std::string TextOf(int id) {
    return "Text " + std::to_string(id);
}

} // namespace

void ShowFileMessage(int textId, int captionId) {
    ShowMessage(TextOf(captionId), TextOf(textId), MessageIcon::Exclamation);
}

} // namespace k740
