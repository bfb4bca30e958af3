// Start of a signalhub process under test: its arguments and the port it reports.
#include "hub_process.h"

#include <cstdlib>

namespace k740::test {
namespace {

std::vector<std::string> Arguments(uint16_t port, const std::vector<std::string>& extra) {
    std::vector<std::string> args = {SIGNALHUB_PATH, "--port", std::to_string(port)};
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
}

} // namespace

HubProcess::HubProcess(uint16_t port, const std::vector<std::string>& extra, bool captureErrors)
    : process_(Arguments(port, extra), ChildOptions{{}, captureErrors}) {
    const std::string first = NextLine();
    const size_t colon = first.rfind(':');
    if (first.rfind("listening on ", 0) == 0 && colon != std::string::npos)
        port_ = static_cast<uint16_t>(std::atoi(first.c_str() + colon + 1));
}

} // namespace k740::test
