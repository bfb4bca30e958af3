// fork/exec with pipes and bounded waits.
#include "child_process.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace k740::test {

ChildProcess::ChildProcess(const std::vector<std::string>& argv) {
    int in[2], out[2];
    // Both pipes are close-on-exec, so only the ends duplicated onto 0 and 1 survive execv; if a
    // pipe cannot be made, pid_ stays -1 and Started() is false.
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0)
        return;
    pid_ = fork();
    if (pid_ == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        std::vector<char*> args;
        for (const std::string& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        // execv does no PATH search, so argv[0] must be a path; if exec fails the child exits with
        // 127, which Wait reports.
        execv(args[0], args.data());
        _exit(127);
    }
    // The parent closes the child's ends, so reads see end of file once the child exits and the
    // child sees end of input after CloseInput.
    close(in[0]);
    close(out[1]);
    in_fd_ = in[1];
    out_fd_ = out[0];
}

ChildProcess::~ChildProcess() {
    // Stop comes before closing the pipes, so the child is ended or reaped before its stdin
    // closes.
    Stop();
    CloseInput();
    if (out_fd_ >= 0)
        close(out_fd_);
}

std::optional<std::string> ChildProcess::ReadLine(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
        // Complete lines already buffered are returned first, so one read that brings several
        // lines serves several calls; trailing text without a newline is never returned.
        const auto newline = buffer_.find('\n');
        if (newline != std::string::npos) {
            std::string line = buffer_.substr(0, newline);
            buffer_.erase(0, newline + 1);
            return line;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || out_fd_ < 0)
            return std::nullopt;
        pollfd p{out_fd_, POLLIN, 0};
        // A poll time-out or interruption loops back, and the remaining time is recomputed.
        if (poll(&p, 1, static_cast<int>(left.count())) <= 0)
            continue;
        char chunk[4096];
        const ssize_t n = read(out_fd_, chunk, sizeof chunk);
        // Zero bytes means the child closed its output.
        if (n <= 0)
            return std::nullopt;
        buffer_.append(chunk, static_cast<size_t>(n));
    }
}

void ChildProcess::CloseInput() {
    if (in_fd_ >= 0)
        close(in_fd_);
    in_fd_ = -1;
}

std::optional<int> ChildProcess::Wait(std::chrono::milliseconds timeout) {
    if (pid_ <= 0)
        return std::nullopt;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
        int status = 0;
        // Polls without blocking every 5 ms; a child ended by a signal gives -1, and clearing pid_
        // makes any later Wait, Stop or Kill do nothing.
        const pid_t r = waitpid(pid_, &status, WNOHANG);
        if (r == pid_) {
            pid_ = -1;
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        if (r < 0 || std::chrono::steady_clock::now() >= deadline)
            return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

void ChildProcess::Stop() {
    if (pid_ <= 0)
        return;
    kill(pid_, SIGTERM);
    if (!Wait(std::chrono::seconds(1)))
        Kill();
}

void ChildProcess::Kill() {
    if (pid_ <= 0)
        return;
    kill(pid_, SIGKILL);
    Wait(std::chrono::seconds(5));
}

std::string BinDirectory() {
    char path[4096];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0)
        return "./";
    std::string exe(path, static_cast<size_t>(n));
    // Keeps the trailing slash: a program at /build/bin/tests gives /build/bin/.
    return exe.substr(0, exe.find_last_of('/') + 1);
}

} // namespace k740::test
