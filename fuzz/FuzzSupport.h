#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

// Shared by the fuzz targets: scratch folders in memory when the machine has /dev/shm, and the
// starting-input mode. A target started with BARNSLIDE_FUZZ_STARTS=DIR writes its starting inputs
// into DIR and exits, so the first corpora are made from the code and the content at run time.
namespace barn::fuzz {

inline std::filesystem::path scratchFolder(const std::string& purpose) {
  std::error_code error;
  std::filesystem::path base = std::filesystem::is_directory("/dev/shm", error)
                                   ? std::filesystem::path("/dev/shm")
                                   : std::filesystem::temp_directory_path();
  std::random_device random;
  std::filesystem::path folder = base / ("barnslide-fuzz-" + purpose + "-" + std::to_string(random()));
  std::filesystem::create_directories(folder);
  // Removed when the run ends normally (a crash leaves it for a look).
  static std::vector<std::filesystem::path> made;
  if (made.empty())
    std::atexit([] {
      std::error_code ignored;
      for (const auto& path : made) std::filesystem::remove_all(path, ignored);
    });
  made.push_back(folder);
  return folder;
}

inline void writeFile(const std::filesystem::path& path, std::string_view bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The content folder the build was configured with.
inline std::filesystem::path contentFolder() {
  if (const char* dir = std::getenv("BARNSLIDE_CONTENT_DIR")) return dir;
  return BARNSLIDE_CONTENT_DIR;
}

// Starting-input mode: when BARNSLIDE_FUZZ_STARTS names a folder, `write` is called with a
// function that stores one starting input there, and the process exits.
inline void startingInputMode(
    const std::function<void(const std::function<void(std::string_view)>&)>& write) {
  const char* dir = std::getenv("BARNSLIDE_FUZZ_STARTS");
  if (!dir || !*dir) return;
  std::filesystem::create_directories(dir);
  int count = 0;
  write([&](std::string_view bytes) {
    writeFile(std::filesystem::path(dir) / ("start-" + std::to_string(count++)), bytes);
  });
  std::exit(0);
}

// Aborts with a message: a broken property is a finding, reported like a crash.
[[noreturn]] inline void fail(const std::string& message) {
  std::fprintf(stderr, "fuzz property broken: %s\n", message.c_str());
  std::abort();
}

}  // namespace barn::fuzz
