// What the help menu's commands open, the help topic of a command chosen in menu-help mode, the
// about box's driver line and the support contacts this build was configured with.
#pragma once
#include <optional>
#include <string>

#include "help/help_request.h"
#include "instrument/register_access.h"

namespace k740 {

struct HelpTarget {
    HelpRequest request = HelpRequest::Contents;
    std::string topic; // for HelpRequest::Topic
    bool operator==(const HelpTarget&) const = default;
};

// Help contents, help on using help, and the keyword index with an empty keyword for keyword
// search (command ids in ids/command_ids.h); nothing for any other command.
std::optional<HelpTarget> HelpForCommand(int command);

// F1 on a highlighted menu item: the topic the command shows instead of acting (Exit: topic
// 6012); nothing when the command has no topic, and then it acts as if chosen.
std::optional<HelpTarget> MenuHelpFor(int command);

// "Driver: ZULUSB   version: 1.02" for the USB back end, the ZULEPB form otherwise.
std::string DriverLine(const DriverVersionInfo& version);

// The support address and web page, set when the software is configured.
struct SupportContacts {
    std::string address;
    std::string webPage;
    std::string MailUrl() const { return "mailto:" + address; }
};
const SupportContacts& Support();

} // namespace k740
