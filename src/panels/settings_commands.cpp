// Loading and saving every control's keys under a chosen file name.
#include "panels/settings_commands.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "settings/settings_location.h"

namespace k740 {

namespace {

// Swaps a file in as the current settings file for one scope.
class CurrentFile {
public:
    // Keeps the name SwapProfileFileName gives back and restores it on destruction; copying is
    // deleted so that the restore runs exactly once.
    explicit CurrentFile(std::string name) : previous_(SwapProfileFileName(std::move(name))) {}
    ~CurrentFile() { SwapProfileFileName(previous_); }
    CurrentFile(const CurrentFile&) = delete;
    CurrentFile& operator=(const CurrentFile&) = delete;

private:
    std::string previous_;
};

// The system's text for the error number ends the message.
std::string Failure(const std::string& path, int error) {
    return "The settings could not be saved to \"" + path + "\": " + std::strerror(error) + ".";
}

} // namespace

SettingsCommands::SettingsCommands(SettingsBroadcast& broadcast, std::function<void()> repaint)
    : broadcast_(broadcast), repaint_(std::move(repaint)) {}

void SettingsCommands::Load(const std::string& fileName) const {
    {
        CurrentFile current(fileName);
        broadcast_.Load();
    }
    if (repaint_) {
        repaint_();
    }
}

std::string SettingsCommands::Save(const std::string& fileName) const {
    const std::string path = ResolveSettingsPath(fileName);
    // The keys are written to this copy, so the file at path stays as it was until the rename
    // succeeds.
    const std::string copy = path + ".saving";
    {
        // The copy starts as the previous file, so its other sections and keys stay.
        std::string bytes;
        // A missing previous file leaves the copy starting empty.
        if (std::ifstream previous(path, std::ios::binary); previous) {
            bytes.assign(std::istreambuf_iterator<char>(previous), {});
        }
        std::ofstream out(copy, std::ios::binary | std::ios::trunc);
        if (!out) {
            return Failure(path, errno);
        }
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.flush();
        if (!out) {
            const int error = errno;
            std::remove(copy.c_str());
            return Failure(path, error);
        }
    }
    {
        // Each receiver writes its keys into the copy, in list order.
        CurrentFile current(copy);
        broadcast_.Save();
    }
    // On failure the copy is removed and path is not changed.
    if (std::rename(copy.c_str(), path.c_str()) != 0) {
        const int error = errno;
        std::remove(copy.c_str());
        return Failure(path, error);
    }
    if (repaint_) {
        repaint_();
    }
    // An empty string means success; any failure returns its message instead.
    return {};
}

} // namespace k740
