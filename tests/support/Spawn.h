#pragma once

#include <string>
#include <vector>

// Starts a program with arguments and waits for it, on POSIX and on Windows (under Wine too).
// Its standard output and error can go to files; arguments are UTF-8 on both.
struct SpawnOutput {
    std::string out, err; // file names, or empty to keep the test's own
};

#ifdef _WIN32
#include <windows.h>

class Spawned {
public:
    explicit Spawned(const std::vector<std::string>& args, const SpawnOutput& output = {}) {
        std::wstring line;
        for (const std::string& arg : args)
            line += (line.empty() ? L"\"" : L" \"") + wide(arg) + L"\"";
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
        const auto redirect = [&](const std::string& name, DWORD standard) {
            if (name.empty())
                return ::GetStdHandle(standard);
            const HANDLE h = ::CreateFileW(wide(name).c_str(), GENERIC_WRITE, FILE_SHARE_READ,
                                           &inherit, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
            opened_.push_back(h);
            return h;
        };
        const bool redirected = !output.out.empty() || !output.err.empty();
        if (redirected) {
            startup.dwFlags = STARTF_USESTDHANDLES;
            startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
            startup.hStdOutput = redirect(output.out, STD_OUTPUT_HANDLE);
            startup.hStdError = redirect(output.err, STD_ERROR_HANDLE);
        }
        started_ = ::CreateProcessW(nullptr, line.data(), nullptr, nullptr, redirected, 0, nullptr,
                                    nullptr, &startup, &info_) != 0;
    }
    ~Spawned() {
        for (HANDLE h : opened_)
            ::CloseHandle(h);
    }
    // Ends it at once, as a user ending the task does; wait() still collects it.
    void kill() {
        if (started_)
            ::TerminateProcess(info_.hProcess, 9);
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
        for (HANDLE h : opened_)
            ::CloseHandle(h);
        opened_.clear();
        started_ = false;
        return static_cast<int>(code);
    }

private:
    static std::wstring wide(const std::string& text) {
        const int n = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                            nullptr, 0);
        std::wstring out(static_cast<std::size_t>(n), L'\0');
        ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(),
                              n);
        return out;
    }

    PROCESS_INFORMATION info_{};
    std::vector<HANDLE> opened_;
    bool started_ = false;
};
#else
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

class Spawned {
public:
    explicit Spawned(const std::vector<std::string>& args, const SpawnOutput& output = {}) {
        std::vector<char*> argv;
        for (const std::string& arg : args)
            argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        ::posix_spawn_file_actions_init(&actions);
        if (!output.out.empty())
            ::posix_spawn_file_actions_addopen(&actions, 1, output.out.c_str(),
                                               O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (!output.err.empty())
            ::posix_spawn_file_actions_addopen(&actions, 2, output.err.c_str(),
                                               O_WRONLY | O_CREAT | O_TRUNC, 0644);
        started_ = ::posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) == 0;
        ::posix_spawn_file_actions_destroy(&actions);
    }
    // Ends it at once, with SIGKILL; wait() still collects it.
    void kill() {
        if (started_)
            ::kill(pid_, SIGKILL);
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
