// How code below the GUI tells the operator something: a hook the GUI replaces with a message box.
#pragma once
#include <functional>
#include <string>

namespace k740 {

enum class MessageIcon { Information, Exclamation, Error, Question };

using MessageHook =
    std::function<void(const std::string& caption, const std::string& text, MessageIcon icon)>;

// Installs the hook; an empty hook restores the default, which writes to standard error.
void SetMessageHook(MessageHook hook);

void ShowMessage(const std::string& caption, const std::string& text, MessageIcon icon);

} // namespace k740
