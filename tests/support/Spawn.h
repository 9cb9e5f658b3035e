#pragma once

#include <string>
#include <vector>

// Starts a program with arguments and waits for it, on POSIX and on Windows (under Wine too).
#ifdef _WIN32
#include <windows.h>

class Spawned {
public:
    explicit Spawned(const std::vector<std::string>& args) {
        std::string line;
        for (const std::string& arg : args)
            line += (line.empty() ? "\"" : " \"") + arg + "\"";
        STARTUPINFOA startup{};
        startup.cb = sizeof startup;
        started_ = ::CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                    nullptr, &startup, &info_) != 0;
    }
    // The exit code, or -1 when it could not be started.
    int wait() {
        if (!started_)
            return -1;
        ::WaitForSingleObject(info_.hProcess, INFINITE);
        DWORD code = 0;
        ::GetExitCodeProcess(info_.hProcess, &code);
        ::CloseHandle(info_.hProcess);
        ::CloseHandle(info_.hThread);
        started_ = false;
        return static_cast<int>(code);
    }

private:
    PROCESS_INFORMATION info_{};
    bool started_ = false;
};
#else
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

class Spawned {
public:
    explicit Spawned(const std::vector<std::string>& args) {
        std::vector<char*> argv;
        for (const std::string& arg : args)
            argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        started_ = ::posix_spawn(&pid_, argv[0], nullptr, nullptr, argv.data(), environ) == 0;
    }
    int wait() {
        if (!started_)
            return -1;
        int status = 0;
        ::waitpid(pid_, &status, 0);
        started_ = false;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t pid_ = -1;
    bool started_ = false;
};
#endif
