// Start, console and stop of a signalhub process under test.
#include "hub_process.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace k740::test {

HubProcess::HubProcess(uint16_t port, std::vector<std::string> extra) {
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0)
        return;
    std::vector<std::string> args = {SIGNALHUB_PATH, "--port", std::to_string(port)};
    args.insert(args.end(), extra.begin(), extra.end());
    pid_ = fork();
    if (pid_ == 0) {
        dup2(in[0], STDIN_FILENO);
        dup2(out[1], STDOUT_FILENO);
        close(in[1]);
        close(out[0]);
        std::vector<char*> argv;
        for (std::string& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    input_ = in[1];
    output_ = out[0];
    std::string first = NextLine();
    size_t colon = first.rfind(':');
    if (first.rfind("listening on ", 0) == 0 && colon != std::string::npos)
        port_ = static_cast<uint16_t>(std::atoi(first.c_str() + colon + 1));
}

HubProcess::~HubProcess() {
    Stop();
}

bool HubProcess::Running() {
    return pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == 0;
}

void HubProcess::Type(const std::string& line) {
    std::string text = line + "\n";
    if (input_ >= 0 && write(input_, text.data(), text.size()) < 0)
        return;
}

std::string HubProcess::NextLine(std::chrono::milliseconds within) {
    auto deadline = std::chrono::steady_clock::now() + within;
    for (;;) {
        size_t end = buffered_.find('\n');
        if (end != std::string::npos) {
            std::string line = buffered_.substr(0, end);
            buffered_.erase(0, end + 1);
            return line;
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || output_ < 0)
            return "";
        pollfd p{output_, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left.count())) <= 0)
            continue;
        char chunk[4096];
        ssize_t n = read(output_, chunk, sizeof chunk);
        if (n <= 0)
            return "";
        buffered_.append(chunk, static_cast<size_t>(n));
    }
}

void HubProcess::Stop() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        int status = 0;
        bool ended = false;
        for (int i = 0; i < 300 && !ended; ++i) {
            ended = waitpid(pid_, &status, WNOHANG) == pid_;
            if (!ended)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (!ended) {
            kill(pid_, SIGKILL);
            waitpid(pid_, &status, 0);
        }
        pid_ = -1;
    }
    if (input_ >= 0)
        close(input_);
    if (output_ >= 0)
        close(output_);
    input_ = output_ = -1;
}

std::string PrivateDirectory(const std::string& name) {
    const char* base = std::getenv("K740_TEST_TMP");
    std::string root = base ? base : "/tmp";
    std::string pattern = root + "/" + name + "-XXXXXX";
    std::vector<char> path(pattern.begin(), pattern.end());
    path.push_back(0);
    const char* made = mkdtemp(path.data());
    return made ? made : root;
}

} // namespace k740::test
