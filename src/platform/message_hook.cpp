// The message hook; headless programs and tests see messages on standard error.
#include "message_hook.h"

#include <cstdio>

namespace k740 {

namespace {

MessageHook& Hook() {
    static MessageHook hook;
    return hook;
}

} // namespace

void SetMessageHook(MessageHook hook) {
    Hook() = std::move(hook);
}

void ShowMessage(const std::string& caption, const std::string& text, MessageIcon icon) {
    if (Hook()) {
        Hook()(caption, text, icon);
        return;
    }
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
}

} // namespace k740
