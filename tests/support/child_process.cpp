// fork/exec with pipes and bounded waits.
#include "support/child_process.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <string_view>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace k740::test {
namespace {

// A normal exit gives its exit code; a child ended by a signal gives 128 plus the signal number,
// so SIGKILL (9) gives 137. Finish, Wait, Stop and Kill all report statuses in this form.
int StatusOf(int raw) {
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
}

// Taken by reference and set to -1 so that a second call is a no-op. Finish and then the
// destructor may both close the same descriptor.
void CloseFd(int& fd) {
    if (fd >= 0)
        close(fd);
    fd = -1;
}

} // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const ChildOptions& options) {
    int in[2], out[2], err[2] = {-1, -1};
    if (argv.empty() || pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0 ||
        (options.captureErrors && pipe2(err, O_CLOEXEC) != 0))
        return;
    // Everything the child needs is made before fork: only async-signal-safe calls follow there.
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    std::vector<std::string> settings;
    for (const auto& [name, value] : options.environment)
        settings.push_back(name + "=" + value);
    std::vector<char*> env;
    for (char** e = environ; *e; ++e) {
        const std::string_view entry(*e);
        const bool replaced = std::any_of(settings.begin(), settings.end(), [&](const auto& s) {
            // Both sides are compared up to and including '=', so "PATH=/x" replaces "PATH=/bin"
            // but not "PATHX=1". An inherited entry with no '=' compares as an empty name and is
            // kept.
            return entry.substr(0, entry.find('=') + 1) == s.substr(0, s.find('=') + 1);
        });
        if (!replaced)
            env.push_back(*e);
    }
    for (std::string& s : settings)
        env.push_back(s.data());
    env.push_back(nullptr);
    // On failure pid_ is -1, so Started() is false and Wait, Stop and Kill return the empty
    // status_.
    pid_ = fork();
    if (pid_ == 0) {
        // The pipe ends were made close-on-exec, so the originals vanish at execve. The copies
        // dup2 makes on descriptors 0, 1 and 2 do not carry that flag and survive.
        dup2(in[0], STDIN_FILENO);
        dup2(out[1], STDOUT_FILENO);
        // err[1] is set only when captureErrors asked for a pipe. Otherwise the child writes to
        // the test's own standard error.
        if (err[1] >= 0)
            dup2(err[1], STDERR_FILENO);
        // execve does no PATH search, so argv[0] must be a path to the program.
        execve(args[0], args.data(), env.data());
        // _exit skips atexit handlers and static destructors, so the child cannot run the parent's
        // cleanup. A failed exec shows up as status 127.
        _exit(127);
    }
    // The parent drops the child's pipe ends. Once the child exits, reads on out_fd_ then see
    // end-of-file instead of blocking on a writer the parent itself holds.
    close(in[0]);
    close(out[1]);
    in_fd_ = in[1];
    out_fd_ = out[0];
    if (err[1] >= 0) {
        close(err[1]);
        err_fd_ = err[0];
    }
}

ChildProcess::~ChildProcess() {
    Stop();
    CloseFd(in_fd_);
    CloseFd(out_fd_);
    CloseFd(err_fd_);
}

bool ChildProcess::Running() {
    // A zero time-out makes Wait check once without sleeping. If the child has ended, that check
    // also reaps it and records status_.
    return pid_ > 0 && !Wait(std::chrono::milliseconds(0)).has_value();
}

bool ChildProcess::Write(const std::string& text) {
    size_t done = 0;
    // write may take only part of the text, so the loop resumes at the offset reached. After
    // CloseInput this returns false, except for empty text.
    while (in_fd_ >= 0 && done < text.size()) {
        const ssize_t n = write(in_fd_, text.data() + done, text.size() - done);
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return done == text.size();
}

std::optional<std::string> ChildProcess::ReadLine(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
        // Lines already buffered by an earlier read are returned first, without the '\n'.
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
        // A poll time-out or error loops back, and the deadline check above then ends the call.
        if (poll(&p, 1, static_cast<int>(left.count())) <= 0)
            continue;
        char chunk[4096];
        const ssize_t n = read(out_fd_, chunk, sizeof chunk);
        // At end-of-file a trailing line with no '\n' stays in buffer_, and Finish later returns
        // it in output.
        if (n <= 0)
            return std::nullopt;
        buffer_.append(chunk, static_cast<size_t>(n));
    }
}

void ChildProcess::CloseInput() {
    CloseFd(in_fd_);
}

ChildResult ChildProcess::Finish(std::chrono::milliseconds timeout) {
    CloseInput();
    ChildResult result;
    // Output that ReadLine read but did not return as a line comes first in the result.
    result.output = std::move(buffer_);
    buffer_.clear();
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // poll ignores entries with a negative descriptor, so an uncaptured standard error adds
    // nothing to the wait.
    pollfd fds[2] = {{out_fd_, POLLIN, 0}, {err_fd_, POLLIN, 0}};
    std::string* sinks[2] = {&result.output, &result.errors};
    while (fds[0].fd >= 0 || fds[1].fd >= 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || poll(fds, 2, static_cast<int>(left.count())) < 0)
            break;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0)
                continue;
            char chunk[4096];
            const ssize_t n = read(fds[i].fd, chunk, sizeof chunk);
            // A hang-up also sets revents, and read then returns 0, which retires that pipe from
            // the loop.
            if (n <= 0)
                fds[i].fd = -1;
            else
                sinks[i]->append(chunk, static_cast<size_t>(n));
        }
    }
    CloseFd(out_fd_);
    CloseFd(err_fd_);
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    // Whatever is left of the one deadline goes to Wait, clamped at zero so Wait still checks
    // once.
    result.status = Wait(std::max(left, std::chrono::milliseconds(0)));
    // The child is killed and reaped here, but result.status stays empty to show it did not end in
    // time.
    if (!result.status)
        Kill();
    return result;
}

std::optional<int> ChildProcess::Wait(std::chrono::milliseconds timeout) {
    // Once the child has been reaped, every call returns the cached status_ without waiting.
    if (pid_ <= 0)
        return status_;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
        int raw = 0;
        // WNOHANG returns 0 while the child still runs, so the loop polls every 5 ms until the
        // deadline.
        const pid_t r = waitpid(pid_, &raw, WNOHANG);
        if (r == pid_) {
            pid_ = -1;
            status_ = StatusOf(raw);
            return status_;
        }
        // A negative result, for example when no such child exists, ends the wait without a
        // status.
        if (r < 0 || std::chrono::steady_clock::now() >= deadline)
            return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

std::optional<int> ChildProcess::Stop() {
    if (pid_ <= 0)
        return status_;
    kill(pid_, SIGTERM);
    if (!Wait(std::chrono::seconds(2)))
        return Kill();
    return status_;
}

std::optional<int> ChildProcess::Kill() {
    if (pid_ <= 0)
        return status_;
    kill(pid_, SIGKILL);
    return Wait(std::chrono::seconds(5));
}

std::string BinDirectory() {
    char path[4096];
    // readlink does not add a terminating NUL, so only the n bytes it reports are used.
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0)
        return "./";
    std::string exe(path, static_cast<size_t>(n));
    // "/build/bin/viewer_test" gives "/build/bin/".
    return exe.substr(0, exe.find_last_of('/') + 1);
}

} // namespace k740::test
