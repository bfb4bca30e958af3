// The process-wide data directory and the splitting of chosen paths into the file fields.
#include "files/data_directory.h"

#include "settings/settings_location.h"

namespace k740 {

namespace {

std::string& Directory() {
    static std::string directory = SettingsDirectory() + "/";
    return directory;
}

} // namespace

void InitDataDirectory() {
    Directory() = SettingsDirectory() + "/";
}

const std::string& DataDirectory() {
    return Directory();
}

// A path without a slash leaves the directory as it was. For example, "trace.bmp" splits to an
// empty directory and changes nothing, while "/data/trace.bmp" sets it to "/data/", with the
// trailing slash kept.
void SetDataDirectoryFromPath(const std::string& chosenPath) {
    const FileNameParts parts = SplitChosenPath(chosenPath);
    if (!parts.directory.empty()) {
        Directory() = parts.directory;
    }
}

// The split uses the last slash and the last dot of the name. For example, "/data/run.1.bmp" gives
// "/data/", "run.1" and "bmp". A name like ".cfg" gives an empty base and the extension "cfg".
FileNameParts SplitChosenPath(const std::string& path) {
    FileNameParts parts;
    const std::size_t slash = path.rfind('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    parts.directory = path.substr(0, nameStart);
    const std::string name = path.substr(nameStart);
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos) {
        parts.base = name;
    } else {
        parts.base = name.substr(0, dot);
        parts.extension = name.substr(dot + 1);
    }
    return parts;
}

} // namespace k740
