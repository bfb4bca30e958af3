// How scope starts the recording viewer: K740Prw from scope's own directory (never the working
// directory) with the recording as its one argument, and the file of the current recording.
#pragma once
#include <string>
#include <vector>

namespace k740 {

struct ViewerLaunch {
    std::string program;
    std::vector<std::string> arguments;
    bool operator==(const ViewerLaunch&) const = default;
};

// programDirectory is the directory of the running program, with or without a final slash.
ViewerLaunch LaunchViewerOn(const std::string& programDirectory, const std::string& file);

// Channel A's file of the recording named in the roll-mode name field: the name with ".dta" in
// the data directory the recorder writes to (which ends with a slash); empty for an empty name.
std::string CurrentRecordingFile(const std::string& dataDirectory, const std::string& name);

} // namespace k740
