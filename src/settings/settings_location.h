// Which settings file the accessors open (ProfileFileName) and where bare file names live.
#pragma once
#include <string>

namespace k740 {

// The per-user settings directory, created on demand: $K740_HOME when set, else
// $XDG_CONFIG_HOME/k740, else ~/.config/k740.
std::string SettingsDirectory();

// A name without a directory is placed in the settings directory, matching an existing file
// there without regard to case ("scope.ini" finds "SCOPE.INI"); a name with a directory is used
// as it stands. An existing file is given by its canonical path.
std::string ResolveSettingsPath(const std::string& name);

// The file every settings accessor opens; "SCOPE.INI" unless a load, save or data-file operation
// has swapped another in.
const std::string& ProfileFileName();

// Makes name the current settings file and returns the previous name, for swapping back.
std::string SwapProfileFileName(std::string name);

} // namespace k740
