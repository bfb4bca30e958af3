// The help menu's table, the driver line and the configured support contacts.
#include "app/menu/help_menu.h"

#include <cstdio>

#include "ids/command_ids.h"

namespace k740 {

namespace {
constexpr const char* kExitTopic = "6012";
} // namespace

// The three help commands map to requests with an empty topic.
std::optional<HelpTarget> HelpForCommand(int command) {
    switch (command) {
    case kCommandHelpContents:
        return HelpTarget{HelpRequest::Contents, {}};
    case kCommandHelpOnUsingHelp:
        return HelpTarget{HelpRequest::UsingHelp, {}};
    case kCommandHelpKeywordSearch:
        return HelpTarget{HelpRequest::Index, {}};
    default:
        return std::nullopt;
    }
}

std::optional<HelpTarget> MenuHelpFor(int command) {
    // Exit is the only command with a menu-help topic.
    if (command == kCommandExit) {
        return HelpTarget{HelpRequest::Topic, kExitTopic};
    }
    return std::nullopt;
}

std::string DriverLine(const DriverVersionInfo& version) {
    // snprintf truncates the line to the 64-byte buffer instead of writing past it.
    char line[64];
    std::snprintf(line, sizeof line, "Driver: %s   version: %i.%02i",
                  version.Usb ? "ZULUSB" : "ZULEPB", version.Major, version.Minor);
    return line;
}

const SupportContacts& Support() {
    // The contacts are built once, on the first call, from the build's configured macros, and
    // every caller then shares the same object.
    static const SupportContacts contacts{K740_SUPPORT_ADDRESS, K740_WEB_PAGE};
    return contacts;
}

} // namespace k740
