// The real binary run as a batch command, without a terminal: its exit
// status and what it wrote to standard output and standard error; and a
// directory's files with their bytes, to see what a run changed.
#pragma once

#include "support/fixture_files.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

extern char** environ;

namespace batch_run {

struct Result {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs the binary with args in dir, without a terminal (and without TERM:
// the batch commands must not need one), with the extra variables of env.
inline Result run(const std::vector<std::string>& args, const std::string& dir,
           const std::vector<std::string>& env = {}) {
    Result r;
    const std::string out_path = dir + "/.stdout", err_path = dir + "/.stderr";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
    std::vector<std::string> argv_s = {TALLY_BINARY};
    argv_s.insert(argv_s.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : argv_s)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env_s;
    for (char** e = environ; *e; ++e) {
        std::string v = *e;
        if (v.rfind("PATH=", 0) == 0 || v.rfind("UBSAN_OPTIONS=", 0) == 0 ||
            v.rfind("LSAN_OPTIONS=", 0) == 0 || v.rfind("ASAN_OPTIONS=", 0) == 0)
            env_s.push_back(v);
    }
    env_s.push_back("LANG=C.UTF-8");
    for (const std::string& v : env) {
        const std::string name = v.substr(0, v.find('=') + 1);
        std::erase_if(env_s, [&](const std::string& e) { return e.rfind(name, 0) == 0; });
        env_s.push_back(v);
    }
    std::vector<char*> envp;
    for (std::string& v : env_s)
        envp.push_back(v.data());
    envp.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, TALLY_BINARY, &actions, &attr, argv.data(), envp.data()) == 0) {
        int st = 0;
        waitpid(pid, &st, 0);
        r.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    }
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    r.out = read_file_bytes(out_path);
    r.err = read_file_bytes(err_path);
    std::filesystem::remove(out_path);
    std::filesystem::remove(err_path);
    return r;
}

// Every file of the directory with its bytes.
inline std::map<std::string, std::string> snapshot(const std::string& dir) {
    std::map<std::string, std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        files[e.path().filename().string()] = read_file_bytes(e.path().string());
    return files;
}

} // namespace batch_run
