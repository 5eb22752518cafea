/*
 * Starts a program with its output sent to files, blocks until it ends, then reads the files back.
 * Files, unlike pipes, cannot fill up and stall the child while the parent sits in waitpid. A
 * failed start or a death by signal adds a test failure and leaves exitCode at -1.
 */
#include "support/GameProcess.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

extern char** environ;

namespace barn {

std::string readWholeFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

ProcessResult runProcess(const std::vector<std::string>& args, const std::filesystem::path& scratch,
                         const std::vector<std::string>& extraEnvironment) {
  std::vector<std::string> all = args;
  std::vector<char*> argv;
  // These pointers lead into the strings of `all`, which must stay unchanged until the spawn is
  // done.
  for (std::string& arg : all) argv.push_back(arg.data());
  argv.push_back(nullptr);

  const std::filesystem::path outPath = scratch / "stdout.txt";
  const std::filesystem::path errPath = scratch / "stderr.txt";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<std::string> environment = extraEnvironment;
  // The inherited entries come after the extra ones, so a lookup that scans from the front finds
  // the extra value when a name occurs twice.
  for (char** entry = environ; *entry; ++entry) environment.emplace_back(*entry);
  std::vector<char*> envp;
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  pid_t pid = 0;
  int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  ProcessResult result;
  // The error number is the return value; pid means nothing when it is not 0.
  if (spawned != 0) {
    ADD_FAILURE() << "cannot start " << args.front();
    return result;
  }
  int status = 0;
  waitpid(pid, &status, 0);
  if (WIFEXITED(status))
    result.exitCode = WEXITSTATUS(status);
  else
    ADD_FAILURE() << args.front() << " was killed by signal " << WTERMSIG(status) << "\n"
                  << readWholeFile(errPath);
  result.out = readWholeFile(outPath);
  result.err = readWholeFile(errPath);
  return result;
}

}  // namespace barn
