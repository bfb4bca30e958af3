// The data directory: where waveform files and roll recordings are written unless the operator
// browses elsewhere. Process-wide, like the settings file name.
#pragma once
#include <string>

namespace k740 {

// Starts as the settings directory; InitDataDirectory sets it again explicitly at start-up.
void InitDataDirectory();
const std::string& DataDirectory();
// Takes the directory part of a chosen file's path (everything up to its last slash).
void SetDataDirectoryFromPath(const std::string& chosenPath);

// The parts of a chosen path as the file fields take them: the base name after the last slash
// up to the last dot, and the extension after that dot (empty when the name has none).
struct FileNameParts {
    std::string directory; // ends with a slash
    std::string base;
    std::string extension;
};
FileNameParts SplitChosenPath(const std::string& path);

} // namespace k740
