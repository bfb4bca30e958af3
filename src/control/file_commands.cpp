// :SAVE:WAVeform, :SAVE:IMAGe, :SAVE:SETup and :LOAD:SETup. A script names a file, never a path:
// every file lies in the data directory, so a client cannot write or read elsewhere.
#include "control/scope_command_groups.h"

#include <algorithm>
#include <cctype>
#include <sys/stat.h>

#include "files/data_directory.h"
#include "panels/data_file_panel.h"
#include "panels/settings_commands.h"

namespace k740 {

namespace {

constexpr size_t kLongestName = 100;

// A plain file name: printable, no directory part, not hidden.
bool PlainFileName(const std::string& name) {
    if (name.empty() || name.size() > kLongestName || name.front() == '.')
        return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u >= 0x20 && u < 0x7F && c != '/' && c != '\\';
    });
}

bool EndsWith(const std::string& name, const char* suffix) {
    const std::string s = suffix;
    if (name.size() <= s.size())
        return false;
    return std::equal(s.rbegin(), s.rend(), name.rbegin(),
                      [](char a, char b) { return std::tolower(a) == std::tolower(b); });
}

std::string InDataDirectory(const std::string& name) {
    std::string directory = DataDirectory();
    if (!directory.empty() && directory.back() != '/')
        directory += '/';
    return directory + name;
}

// The one argument as a plain file name: 0 and the name, or the error.
int FileNameArgument(const ScpiCall& call, std::string& name) {
    if (const int e = call.Expect(1))
        return e;
    name = call.arguments[0].text;
    return PlainFileName(name) ? 0 : kScpiIllegalParameterValue;
}

} // namespace

void AddFileCommands(CommandTable& table, ScopeContext& scope) {
    ScopeModels& models = scope.models;
    ScopeWindow& window = scope.window;

    table.Add(
        ":SAVE:WAVeform",
        [&models, &window](const ScpiCall& call) {
            std::string name;
            if (const int e = FileNameArgument(call, name))
                return ScpiOutcome::Error(e);
            if (models.dataFile == nullptr)
                return ScpiOutcome::Error(kScpiExecutionError);
            // The files panel's save name, then its Save: the numbered file after the last.
            models.dataFile->Fields().saveName = name;
            const bool saved = models.dataFile->Save();
            window.ShowPanels();
            return saved ? ScpiOutcome::Done() : ScpiOutcome::Error(kScpiExecutionError);
        },
        {});

    table.Add(
        ":SAVE:IMAGe",
        [&window](const ScpiCall& call) {
            std::string name;
            if (const int e = FileNameArgument(call, name))
                return ScpiOutcome::Error(e);
            if (!EndsWith(name, ".png") && !EndsWith(name, ".bmp"))
                return ScpiOutcome::Error(kScpiIllegalParameterValue);
            return window.SaveImage(InDataDirectory(name)).empty()
                       ? ScpiOutcome::Done()
                       : ScpiOutcome::Error(kScpiExecutionError);
        },
        {});

    table.Add(
        ":SAVE:SETup",
        [&models](const ScpiCall& call) {
            std::string name;
            if (const int e = FileNameArgument(call, name))
                return ScpiOutcome::Error(e);
            return models.settings.Save(InDataDirectory(name)).empty()
                       ? ScpiOutcome::Done()
                       : ScpiOutcome::Error(kScpiExecutionError);
        },
        {});

    table.Add(
        ":LOAD:SETup",
        [&models, &window](const ScpiCall& call) {
            std::string name;
            if (const int e = FileNameArgument(call, name))
                return ScpiOutcome::Error(e);
            // A missing file would give every control its default: refuse it instead.
            struct stat info {};
            const std::string path = InDataDirectory(name);
            if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
                return ScpiOutcome::Error(kScpiExecutionError);
            models.settings.Load(path);
            window.ShowPanels();
            return ScpiOutcome::Done();
        },
        {});
}

} // namespace k740
