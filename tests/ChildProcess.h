#pragma once
// A child program for tests that need two processes: started with a pipe on its stdin and stdout, bounded
// in time, and killed and reaped when the test is done with it.

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

class ChildProcess {
public:
    // extraEnv holds NAME=value entries that the child has beside (or in place of) the test's own.
    explicit ChildProcess(const std::vector<std::string>& args,
                          const std::vector<std::string>& extraEnv = {}) {
        int in[2], out[2];
        if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        std::vector<char*> argv;
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        std::vector<std::string> env = extraEnv;
        for (char** e = environ; *e; ++e) {
            const std::string entry = *e;
            const std::string name = entry.substr(0, entry.find('='));
            bool replaced = false;
            for (const std::string& extra : extraEnv)
                replaced = replaced || extra.substr(0, extra.find('=')) == name;
            if (!replaced)
                env.push_back(entry);
        }
        std::vector<char*> envp;
        for (const std::string& e : env)
            envp.push_back(const_cast<char*>(e.c_str()));
        envp.push_back(nullptr);
        if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
            pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(in[0]);
        close(out[1]);
        toChild = in[1];
        fromChild = out[0];
    }
    ~ChildProcess() {
        Kill();
        if (toChild >= 0)
            close(toChild);
        if (fromChild >= 0)
            close(fromChild);
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool Started() const { return pid > 0; }
    // The child's next line of output, or "" when none comes within the time.
    std::string ReadLine(std::chrono::milliseconds within = std::chrono::seconds(20)) {
        auto until = std::chrono::steady_clock::now() + within;
        std::string line;
        while (std::chrono::steady_clock::now() < until) {
            pollfd p{fromChild, POLLIN, 0};
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                until - std::chrono::steady_clock::now());
            if (poll(&p, 1, int(left.count()) + 1) <= 0)
                continue;
            char c;
            if (read(fromChild, &c, 1) != 1)
                break;
            if (c == '\n')
                return line;
            line += c;
        }
        return line;
    }
    // Writes a line to the child's stdin; false when it could not be written whole.
    bool WriteLine(const std::string& line) {
        const std::string text = line + "\n";
        return toChild >= 0 && write(toChild, text.data(), text.size()) == ssize_t(text.size());
    }
    // Closes the child's stdin.
    void CloseInput() {
        if (toChild >= 0)
            close(toChild);
        toChild = -1;
    }
    // The exit status, or -1 when the child does not end within the time (it is killed then).
    int Wait(std::chrono::milliseconds within = std::chrono::seconds(60)) {
        auto until = std::chrono::steady_clock::now() + within;
        while (pid > 0) {
            int status = 0;
            pid_t r = waitpid(pid, &status, WNOHANG);
            if (r == pid) {
                pid = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            if (r < 0 || std::chrono::steady_clock::now() >= until)
                break;
            usleep(1000);
        }
        Kill();
        return -1;
    }
    // Ends the child as a crash would.
    void Kill() {
        if (pid <= 0)
            return;
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        pid = -1;
    }

private:
    pid_t pid = -1;
    int toChild = -1;
    int fromChild = -1;
};
