#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace barn {

struct ProcessResult {
  int exitCode = -1;  // -1 when it could not start or was killed (the test has failed then)
  std::string out;
  std::string err;
};

// Runs a program (argv[0] is its path; no shell) with `extraEnvironment` ("NAME=value") put
// before the test's own environment, standard input empty, and collects what it printed
// through files in `scratch`.
ProcessResult runProcess(const std::vector<std::string>& argv, const std::filesystem::path& scratch,
                         const std::vector<std::string>& extraEnvironment = {});

// The whole content of a file ("" when it cannot be read).
std::string readWholeFile(const std::filesystem::path& path);

}  // namespace barn
