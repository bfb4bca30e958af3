// The settings directory, name resolution against it and the current settings file name.
#include "settings/settings_location.h"

#include "platform/profile.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace k740 {
namespace {

// A function-local static gives one name shared by every caller, set up on first use.
std::string& CurrentFileName() {
    static std::string name = "SCOPE.INI";
    return name;
}

std::string HomeDirectory() {
    // An empty HOME counts as unset, and the password database is asked instead.
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir)
        return entry->pw_dir;
    return "/tmp";
}

// Creates every missing directory of path; an existing one is fine.
void MakeDirectories(const std::string& path) {
    // The search starts at index 1 so that a leading "/" never asks mkdir for an empty path. For
    // "/home/u/k740" this makes "/home", then "/home/u", then the whole path. Failures from
    // directories that already exist are ignored.
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1))
        mkdir(path.substr(0, slash).c_str(), 0700);
    mkdir(path.c_str(), 0700);
}

// The directory entry whose name equals name without regard to case, if any.
std::string MatchIgnoringCase(const std::string& directory, const std::string& name) {
    DIR* listing = opendir(directory.c_str());
    if (!listing)
        return {};
    std::string found;
    while (const dirent* entry = readdir(listing)) {
        // The first match in readdir order wins. When several entries differ only in case, which
        // one is taken depends on directory order.
        if (EqualNoCase(entry->d_name, name)) {
            found = entry->d_name;
            break;
        }
    }
    closedir(listing);
    return found;
}

} // namespace

std::string SettingsDirectory() {
    std::string directory;
    if (const char* home = std::getenv("K740_HOME"); home && *home)
        directory = home;
    else if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config)
        directory = std::string(config) + "/k740";
    else
        directory = HomeDirectory() + "/.config/k740";
    // Trailing slashes are trimmed but a lone "/" is kept, so "/a//" becomes "/a".
    while (directory.size() > 1 && directory.back() == '/')
        directory.pop_back();
    MakeDirectories(directory);
    return directory;
}

std::string ResolveSettingsPath(const std::string& name) {
    std::string path = name;
    // A name with any slash, even "./x", is used as it stands, relative to the working directory.
    if (name.find('/') == std::string::npos) {
        const std::string directory = SettingsDirectory();
        path = directory + "/" + name;
        struct stat info {};
        // The case-insensitive search runs only when the exact name is missing.
        if (stat(path.c_str(), &info) != 0) {
            if (const std::string match = MatchIgnoringCase(directory, name); !match.empty())
                path = directory + "/" + match;
        }
    }
    char resolved[PATH_MAX];
    // realpath fails for a file that does not exist yet, and the unresolved path is returned
    // instead.
    if (realpath(path.c_str(), resolved) != nullptr)
        return resolved;
    return path;
}

const std::string& ProfileFileName() {
    return CurrentFileName();
}

std::string SwapProfileFileName(std::string name) {
    // The moved-from string is reassigned on the next line before anything reads it.
    std::string previous = std::move(CurrentFileName());
    CurrentFileName() = std::move(name);
    return previous;
}

} // namespace k740
