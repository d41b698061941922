#pragma once
// Test support: runs the program (or a tool) as a child process with its own environment and
// working directory, its output collected in files, and makes temporary game folders.

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace gametest {

namespace fs = std::filesystem;

inline std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

inline void writeFile(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

struct Child {
    pid_t pid = -1;
    fs::path out, err;
};

// Starts program with args in cwd; env entries ("K=V") are added to (or replace in) the
// test's own environment.
inline Child start(const std::string& program, const std::vector<std::string>& args, const fs::path& cwd,
                   const std::vector<std::string>& env, const fs::path& outputStem)
{
    Child child;
    child.out = outputStem.string() + ".out";
    child.err = outputStem.string() + ".err";
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(cwd.c_str()) != 0)
            _exit(126);
        for (const std::string& e : env)
            putenv(const_cast<char*>(e.c_str()));
        const int o = open(child.out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int r = open(child.err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int n = open("/dev/null", O_RDONLY);
        dup2(o, 1);
        dup2(r, 2);
        dup2(n, 0);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(program.c_str()));
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execvp(program.c_str(), argv.data());
        _exit(127);
    }
    child.pid = pid;
    return child;
}

// The exit code, or -1 after the child had to be killed at the timeout.
inline int wait(Child& child, double timeoutSeconds)
{
    for (double waited = 0; waited < timeoutSeconds; waited += 0.02) {
        int status = 0;
        const pid_t done = waitpid(child.pid, &status, WNOHANG);
        if (done == child.pid) {
            child.pid = -1;
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        usleep(20000);
    }
    kill(child.pid, SIGKILL);
    int status = 0;
    waitpid(child.pid, &status, 0);
    child.pid = -1;
    return -1;
}

struct Result {
    int code = 0;
    std::string out, err;
};

inline Result run(const std::string& program, const std::vector<std::string>& args, const fs::path& cwd,
                  const std::vector<std::string>& env, const fs::path& outputStem, double timeoutSeconds = 120)
{
    Child child = start(program, args, cwd, env, outputStem);
    Result result;
    result.code = wait(child, timeoutSeconds);
    result.out = readFile(child.out);
    result.err = readFile(child.err);
    return result;
}

// Starts an Xvfb of the test's own with one screen ("1280x1024x24") and, when fontPath is not
// empty, that font folder beside the built-in fonts. Xvfb picks a free display itself and tells
// its number through a pipe. Gives the display's name (":N"), or "" when the server did not
// start; pid is the server's process.
inline std::string startXvfb(pid_t& pid, const std::string& screen, const std::string& fontPath = "")
{
    int fds[2];
    if (pipe(fds) != 0)
        return "";
    pid = fork();
    if (pid == 0) {
        close(fds[0]);
        const std::string fd = std::to_string(fds[1]);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        std::vector<const char*> args = {"Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(),
                                         "-nolisten", "tcp", "-noreset"};
        const std::string fonts = "built-ins," + fontPath;
        if (!fontPath.empty()) {
            args.push_back("-fp");
            args.push_back(fonts.c_str());
        }
        args.push_back(nullptr);
        execv("/usr/bin/Xvfb", const_cast<char* const*>(args.data()));
        _exit(127);
    }
    close(fds[1]);
    std::string number;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(fds[0]);
    return number.empty() ? std::string() : ":" + number;
}

// A temporary folder removed with everything in it.
class TempDir {
public:
    TempDir()
    {
        char pattern[] = "/tmp/halvex-game-XXXXXX";
        const char* made = mkdtemp(pattern);
        path = made ? made : "/tmp";
    }
    ~TempDir()
    {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    fs::path path;
};

}  // namespace gametest
