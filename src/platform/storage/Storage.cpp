/*
 * Stores named files and integer preferences in one folder, replacing each file whole through a
 * temporary file and a rename. Construction fixes the folder path, clears temporaries left by dead
 * processes and then loads the preferences, which may already write a copy of a damaged preference
 * file. Saves and preference changes share one write path, writeAllText over writeFile, which
 * counts failures and hands finished writes to the browser copy. preferencesBlocked_ links loading
 * to saving: once set, savePreferences refuses for the rest of the run, while the values in memory
 * can still be read and changed.
 */
#include "platform/storage/Storage.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <limits>
#include <sstream>
#include <system_error>

#include <nlohmann/json.hpp>

#include "platform/core/Log.h"
#include "platform/serialization/JsonText.h"
#include "platform/storage/BrowserSaves.h"

namespace barn {

namespace {

// "20261224T031500Z": the moment a damaged file was kept aside, in its name.
std::string utcStamp() {
  const std::time_t now = std::time(nullptr);
  std::tm parts{};
  gmtime_r(&now, &parts);
  // The stamp takes 16 characters and a terminator, so 32 bytes leave room.
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &parts);
  return text;
}

}  // namespace

namespace fs = std::filesystem;

namespace {

std::string errnoText(int error) {
  return std::error_code(error, std::generic_category()).message();
}

// Closes a descriptor on every path out of a scope.
class Descriptor {
 public:
  // A negative descriptor from a failed open is accepted; it is simply never closed.
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  // Closes now and reports whether the close succeeded (it may report a late write error).
  bool close() {
    int fd = fd_;
    // Cleared before closing so that the destructor cannot close the same number again, which
    // might by then belong to another file.
    fd_ = -1;
    return fd < 0 || ::close(fd) == 0;
  }

 private:
  int fd_;
};

// A single write may take only part of the data: if 4 of 10 bytes are accepted, the loop goes on
// with the remaining 6. A call interrupted by a signal is repeated, and on any other error errno
// is left for the caller to report.
bool writeFully(int fd, std::string_view bytes) {
  const char* data = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    ssize_t written = ::write(fd, data, left);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += written;
    left -= static_cast<size_t>(written);
  }
  return true;
}

// A variable set to the empty string counts as unset, so defaultFolder moves on to its next
// choice.
const char* env(const char* name) {
  const char* value = std::getenv(name);
  return value && *value ? value : nullptr;
}

}  // namespace

Storage::Storage(fs::path folder) {
  std::error_code error;
  // An absolute path keeps the folder in place if the working directory changes later; if it
  // cannot be worked out, the path is used as given.
  fs::path absolute = fs::absolute(folder, error);
  folder_ = (error ? folder : absolute).lexically_normal();
  removeStaleTemporaries();
  loadPreferences();
}

// A write killed half-way leaves its temporary file (".NAME.tmp-PID-N"); one whose process is
// gone will never be finished, so it is removed. Those of a running process (another copy of the
// game on the same folder) are left alone.
void Storage::removeStaleTemporaries() {
  std::error_code error;
  // The error_code forms keep a folder that does not exist yet from throwing: the loop just does
  // not run.
  for (fs::directory_iterator it(folder_, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (name.size() < 2 || name[0] != '.') continue;
    // Searching from the end finds the marker that writeFile added even if the file's own name
    // holds ".tmp-". For ".save.json.tmp-4321-7" the marker is at 10, rest is "4321-7" and the
    // process id is 4321.
    const size_t marker = name.rfind(".tmp-");
    if (marker == std::string::npos || marker == 0) continue;
    const std::string rest = name.substr(marker + 5);  // PID-N
    const size_t dash = rest.find('-');
    // Both numbers must be present, with digits only and exactly one dash between them; any other
    // name is not one of writeFile's and is kept.
    if (dash == std::string::npos || dash == 0 || dash + 1 == rest.size() ||
        rest.find_first_not_of("0123456789-") != std::string::npos ||
        rest.find('-', dash + 1) != std::string::npos)
      continue;
    const long pid = std::strtol(rest.substr(0, dash).c_str(), nullptr, 10);
    // kill gives zero and negative ids the meaning of process groups, so only a positive id that
    // fits pid_t may reach it.
    if (pid <= 0 || pid > std::numeric_limits<pid_t>::max()) continue;
    // Signal 0 delivers nothing and only asks whether the process exists. EPERM means that it does
    // but belongs to another user.
    if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM) continue;
    std::error_code removeError;
    if (fs::remove(it->path(), removeError))
      log().infof("Storage: removed {}, left by a save that never finished", it->path().string());
  }
}

fs::path Storage::defaultFolder() {
  if (const char* dir = env("BARNSLIDE_DATA_DIR")) return dir;
  if (const char* xdg = env("XDG_DATA_HOME")) return fs::path(xdg) / "barnslide";
  if (const char* home = env("HOME")) return fs::path(home) / ".local" / "share" / "barnslide";
  return fs::current_path() / "barnslide-data";
}

bool Storage::isSafeName(std::string_view name) const {
  const char* problem = nullptr;
  if (name.empty())
    problem = "is empty";
  else if (name == "." || name == "..")
    problem = "names a folder";
  else if (name.find('/') != std::string_view::npos || name.find('\\') != std::string_view::npos)
    problem = "is a path, not a file name";
  else if (name.find('\0') != std::string_view::npos)
    problem = "holds a NUL character";
  if (!problem) return true;
  // The logged name is cut at the first NUL, if it has one.
  log().errorf("Storage: refused file name \"{}\": it {}", std::string(name.substr(0, name.find('\0'))),
               problem);
  return false;
}

bool Storage::ensureFolder() {
  std::error_code error;
  if (fs::is_directory(folder_, error)) return true;
  fs::create_directories(folder_, error);
  if (error || !fs::is_directory(folder_)) {
    log().errorf("Storage: cannot create the data folder {}: {}", folder_.string(),
                 error ? error.message() : "not a folder");
    return false;
  }
  return true;
}

bool Storage::exists(std::string_view name) const {
  if (!isSafeName(name)) return false;
  std::error_code error;
  return fs::is_regular_file(folder_ / fs::path(name), error);
}

std::optional<std::string> Storage::readAllText(std::string_view name) const {
  if (!isSafeName(name)) return std::nullopt;
  fs::path path = folder_ / fs::path(name);
  std::error_code error;
  // A file that does not exist is an ordinary answer and is not logged, unlike the failures below.
  if (!fs::exists(path, error)) return std::nullopt;
  if (!fs::is_regular_file(path, error)) {
    log().errorf("Storage: cannot read {}: not a file", path.string());
    return std::nullopt;
  }
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  // For an empty file this sets the fail bit on text, not on in, so the result is an empty string
  // and not a read error.
  if (in) text << in.rdbuf();
  if (!in || in.bad()) {
    log().errorf("Storage: cannot read {}: {}", path.string(), errnoText(errno));
    return std::nullopt;
  }
  return std::move(text).str();
}

// The only place that counts failures, so each failed call adds one, whichever step stopped it, a
// refused name included.
bool Storage::writeAllText(std::string_view name, std::string_view text) {
  if (writeFile(name, text)) return true;
  ++failedWrites_;
  return false;
}

bool Storage::writeFile(std::string_view name, std::string_view text) {
  if (!isSafeName(name) || !ensureFolder()) return false;
  const fs::path target = folder_ / fs::path(name);
  // A hidden name no game file uses, unique within this process and across processes.
  const fs::path temporary =
      folder_ / fmt::format(".{}.tmp-{}-{}", std::string(name), ::getpid(), ++temporaryCounter_);

  // The error number comes in as an argument, read before unlink or the logging can change errno.
  auto fail = [&](const char* step, int error) {
    ::unlink(temporary.c_str());
    log().errorf("Storage: could not write {} ({}: {}); the previous file is unchanged", target.string(),
                 step, errnoText(error));
    return false;
  };

  if (injectFault(WriteStep::CreateTemporary, name)) return fail("creating the temporary file", EIO);
  // O_EXCL refuses a name that already exists. That is why a failed open returns below without
  // unlinking: the file there would not be this call's own.
  Descriptor fd(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
  if (fd.get() < 0) {
    int error = errno;
    log().errorf(
        "Storage: could not write {} (creating the temporary file: {}); the previous file is unchanged",
        target.string(), errnoText(error));
    return false;
  }
  if (injectFault(WriteStep::Write, name)) return fail("writing", EIO);
  if (!writeFully(fd.get(), text)) return fail("writing", errno);
  if (injectFault(WriteStep::Sync, name)) return fail("flushing to disk", EIO);
  // The data must be on disk before the rename; otherwise a crash could leave the new name
  // pointing at incomplete contents.
  if (::fsync(fd.get()) != 0) return fail("flushing to disk", errno);
  // Closed by hand before the rename, since an error reported only now must still keep the old
  // file in place.
  if (!fd.close()) return fail("closing", errno);
  if (injectFault(WriteStep::Rename, name)) return fail("replacing the file", EIO);
  if (::rename(temporary.c_str(), target.c_str()) != 0) return fail("replacing the file", errno);

  // Make the rename itself durable.
  Descriptor dir(::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() >= 0) ::fsync(dir.get());
  persistBrowserSaves();
  return true;
}

bool Storage::remove(std::string_view name) {
  if (!isSafeName(name)) return false;
  fs::path path = folder_ / fs::path(name);
  if (::unlink(path.c_str()) == 0) {
    persistBrowserSaves();
    return true;
  }
  // A file that was never there meets the goal as well, so it counts as success.
  if (errno == ENOENT) return true;
  log().errorf("Storage: could not delete {}: {}", path.string(), errnoText(errno));
  return false;
}

// --- Preferences ---

int32_t Storage::getInt(const std::string& key, int32_t fallback) const {
  auto it = preferences_.find(key);
  return it == preferences_.end() ? fallback : it->second;
}

bool Storage::setInt(const std::string& key, int32_t value) {
  preferences_[key] = value;
  return savePreferences();
}

bool Storage::deleteKey(const std::string& key) {
  // Removing an absent key changes nothing, so the file is not rewritten.
  if (preferences_.erase(key) == 0) return true;
  return savePreferences();
}

bool Storage::deleteAll() {
  preferences_.clear();
  return savePreferences();
}

bool Storage::savePreferences() {
  // Returns before writeAllText, so a blocked save does not add to failedWrites_.
  if (preferencesBlocked_) return false;
  nlohmann::json document = nlohmann::json::object();
  for (const auto& [key, value] : preferences_) document[key] = value;
  return writeAllText(kPreferencesFile, document.dump(2) + "\n");
}

void Storage::loadPreferences() {
  std::error_code error;
  const fs::path path = folder_ / kPreferencesFile;
  if (!fs::exists(path, error)) return;

  std::optional<std::string> text = readAllText(kPreferencesFile);
  if (!text) {
    // It may well be fine (a permission, a passing fault): it stays as it is and is not written
    // over this run.
    preferencesBlocked_ = true;
    log().errorf(
        "Storage: the preference file {} cannot be read; it is left in place and this run starts with no "
        "preferences, which are not saved over it",
        path.string());
    return;
  }
  std::string problem;
  nlohmann::json document;
  try {
    document = parseJsonText(*text);
    if (!document.is_object()) problem = "it is not a JSON object";
  } catch (const JsonTextError& e) {
    problem = std::string("it is not valid JSON: ") + e.what();
  }
  std::string badKeys;
  if (problem.empty()) {
    for (const auto& [key, value] : document.items()) {
      bool fits = false;
      // The unsigned case comes first because is_number_integer is true for it too, and reading a
      // huge value as int64_t would wrap: 18446744073709551615 would become -1 and seem to fit.
      // 2147483647 is accepted, 2147483648 is not. Fractions, strings and booleans leave fits
      // false.
      if (value.is_number_unsigned())
        fits = value.get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<int32_t>::max());
      else if (value.is_number_integer())
        fits = value.get<int64_t>() >= std::numeric_limits<int32_t>::min() &&
               value.get<int64_t>() <= std::numeric_limits<int32_t>::max();
      if (fits)
        preferences_[key] = static_cast<int32_t>(value.get<int64_t>());
      else
        badKeys += (badKeys.empty() ? "\"" : ", \"") + key + "\"";
    }
    if (badKeys.empty()) return;
    problem = "the value of " + badKeys + " is not a 32-bit integer";
  }

  // Every damaged file is kept under a name of its own, so a later one never replaces it.
  const std::string base = std::string(kPreferencesFile) + ".corrupt-" + utcStamp();
  std::string aside = base;
  // Two damaged files within the same second share a stamp, so the second copy gets "-2", the next
  // "-3".
  for (int n = 2; exists(aside); ++n) aside = base + "-" + std::to_string(n);
  if (!writeAllText(aside, *text)) {
    // With no copy made, the damaged file is the only record of its contents, so later changes
    // must not replace it. Values that did fit stay readable in preferences_.
    preferencesBlocked_ = true;
    log().errorf(
        "Storage: the preference file {} is damaged ({}) and no copy of it could be kept; it is left in "
        "place "
        "and not saved over this run",
        path.string(), problem);
    return;
  }
  // The damaged file itself stays until the next preference change rewrites it from preferences_.
  log().errorf("Storage: the preference file {} is damaged ({}); a copy is kept as {}{}", path.string(),
               problem, (folder_ / aside).string(),
               badKeys.empty() ? "; starting with no preferences" : "; the other values are kept");
}

}  // namespace barn
