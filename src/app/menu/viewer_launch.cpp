// The viewer's command line.
#include "app/menu/viewer_launch.h"

namespace k740 {

ViewerLaunch LaunchViewerOn(const std::string& programDirectory, const std::string& file) {
    std::string program = programDirectory;
    // A slash is added only when missing, so "/opt/k740" and "/opt/k740/" both give
    // "/opt/k740/K740Prw". An empty directory leaves just "K740Prw".
    if (!program.empty() && program.back() != '/') {
        program += '/';
    }
    program += "K740Prw";
    return {program, {file}};
}

std::string CurrentRecordingFile(const std::string& dataDirectory, const std::string& name) {
    // For example, "/data/" and "run1" give "/data/run1.dta".
    return name.empty() ? std::string() : dataDirectory + name + ".dta";
}

} // namespace k740
