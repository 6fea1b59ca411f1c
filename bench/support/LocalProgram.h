#pragma once

// The program and the local platform run as separate processes, as a person runs them: a child
// started with the pipes a benchmark talks to it through, and a fresh local platform. Shared by the
// benchmarks that drive the real program (memory, idle). MZ_PLATFORM_PATH and MZ_PLATFORM_DATA
// come from the benchmark's build.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace localprogram {

// Signs in to the sample shop and closes the what's-new sheet a fresh home shows over the tabs.
inline constexpr const char* kSignIn =
    "wait until 注册\n"
    "tap 登录\n"
    "type 手机号 13800000000\n"
    "type 密码 shop1234\n"
    "tap 登录\n"
    "wait until 林记茶铺\n"
    "tap 林记茶铺\n"
    "wait until \"(button 关闭)\"\n"
    "tap \"(button 关闭)\"\n"
    "wait until \"店铺 *]\"\n";

struct Child {
  pid_t pid = -1;
  int in = -1;   // the child's standard input, when piped
  int out = -1;  // its standard output, when piped
  int err = -1;  // its error output, when piped
};

// Which of the child's streams the caller talks through; the others go to `log` (and `log`.err).
struct Pipes {
  bool in = false;
  bool out = false;
  bool err = false;
};

inline Child spawn(const std::vector<std::string>& args, const std::map<std::string, std::string>& extraEnv, Pipes pipes,
                   const std::filesystem::path& log) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) env.emplace_back(*e);
  for (const auto& [k, v] : extraEnv) env.push_back(k + "=" + v);
  std::vector<char*> argv, envp;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // [0] the read end, [1] the write end.
  int inFds[2] = {-1, -1}, outFds[2] = {-1, -1}, errFds[2] = {-1, -1};
  if ((pipes.in && pipe(inFds) != 0) || (pipes.out && pipe(outFds) != 0) || (pipes.err && pipe(errFds) != 0)) {
    throw std::runtime_error("pipe");
  }
  if (pipes.in) posix_spawn_file_actions_adddup2(&actions, inFds[0], STDIN_FILENO);
  if (pipes.out) {
    posix_spawn_file_actions_adddup2(&actions, outFds[1], STDOUT_FILENO);
  } else {
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  }
  if (pipes.err) {
    posix_spawn_file_actions_adddup2(&actions, errFds[1], STDERR_FILENO);
  } else {
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, (log.string() + ".err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  }
  for (int fd : {inFds[0], inFds[1], outFds[0], outFds[1], errFds[0], errFds[1]}) {
    if (fd >= 0) posix_spawn_file_actions_addclose(&actions, fd);
  }
  Child child;
  const int failed = posix_spawn(&child.pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  for (int fd : {inFds[0], outFds[1], errFds[1]}) {
    if (fd >= 0) close(fd);
  }
  child.in = inFds[1];
  child.out = outFds[0];
  child.err = errFds[0];
  if (failed) throw std::runtime_error("cannot start " + args[0]);
  return child;
}

// A fresh local platform in a folder of its own; stopped when this ends.
struct Platform {
  std::filesystem::path work;
  Child child;
  std::map<std::string, std::string> env;

  explicit Platform(const std::filesystem::path& folder) : work(folder) {
    using namespace std::chrono_literals;
    namespace fs = std::filesystem;
    child = spawn({MZ_PLATFORM_PATH, "--data", MZ_PLATFORM_DATA, "--env-file", (work / "env").string(), "--journal",
                   (work / "journal").string()},
                  {}, {}, work / "platform.log");
    for (int i = 0; i < 400 && !(fs::exists(work / "env") && fs::file_size(work / "env") > 0); ++i) std::this_thread::sleep_for(50ms);
    std::ifstream in(work / "env");
    std::string line;
    // Lines of `export NAME='value'`.
    while (std::getline(in, line)) {
      if (line.rfind("export ", 0) != 0) continue;
      const auto eq = line.find('=');
      if (eq == std::string::npos) continue;
      std::string value = line.substr(eq + 1);
      if (value.size() >= 2 && value.front() == '\'' && value.back() == '\'') value = value.substr(1, value.size() - 2);
      env[line.substr(7, eq - 7)] = value;
    }
    if (env.empty()) throw std::runtime_error("the local platform wrote no settings");
  }
  ~Platform() {
    kill(child.pid, SIGTERM);
    waitpid(child.pid, nullptr, 0);
  }
};

}  // namespace localprogram
