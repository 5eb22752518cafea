/*
 * Checks web addresses and hands them to an opener, and carries out the game's requests to quit,
 * vibrate and draw random numbers. An address passes the check in openUrl before the current
 * opener sees it; that opener writes a log line, starts a program or opens a browser tab. Started
 * programs leave their process ids behind, and frameEnded collects the finished ones without
 * waiting. Vibration goes through a replaceable callback, at first the gamepad rumble.
 */
#include "platform/device/Device.h"

#include <spawn.h>
#include <sys/wait.h>

#include <SDL.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

extern char** environ;

namespace barn {

namespace {

bool asciiEqualsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           // tolower is undefined for negative values other than EOF, so bytes above 0x7f must go
           // through unsigned char.
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// The address as it may appear in the log: control characters shown as '?', long ones cut.
std::string printable(std::string_view address) {
  std::string out;
  for (char c : address.substr(0, 200)) {
    auto u = static_cast<unsigned char>(c);
    out += u < 0x20 || u == 0x7f ? '?' : c;
  }
  if (address.size() > 200) out += "...";
  return out;
}

}  // namespace

bool isWebAddress(std::string_view address) {
  for (char c : address) {
    auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7f) return false;
  }
  size_t colon = address.find(':');
  if (colon == std::string_view::npos) return false;
  std::string_view scheme = address.substr(0, colon);
  if (!asciiEqualsIgnoringCase(scheme, "http") && !asciiEqualsIgnoringCase(scheme, "https")) return false;
  std::string_view rest = address.substr(colon + 1);
  // colon + 1 is at most the address's size, so substr cannot throw; "http:" leaves an empty rest
  // and is refused here.
  if (rest.substr(0, 2) != "//") return false;
  std::string_view authority = rest.substr(2);
  // With no delimiter, find_first_of gives npos and the whole remainder is the authority. For
  // example "u@h:80/x" becomes "u@h:80", then "h:80", and the host is "h".
  authority = authority.substr(0, authority.find_first_of("/?#"));
  if (authority.find(' ') != std::string_view::npos) return false;
  // Neither the user part before an '@' nor the port is the host.
  if (size_t at = authority.rfind('@'); at != std::string_view::npos) authority = authority.substr(at + 1);
  std::string_view host = authority;
  // A bracketed IPv6 host contains colons itself, so it is cut after ']' and not at the first ':'.
  // Without a closing bracket the host becomes empty and the address is refused.
  if (!host.empty() && host.front() == '[')
    host = host.substr(0, host.find(']') == std::string_view::npos ? 0 : host.find(']') + 1);
  else
    host = host.substr(0, host.find(':'));
  return !host.empty();
}

SpawnUrlOpener::SpawnUrlOpener(std::string program) : program_(std::move(program)) {}

SpawnUrlOpener::~SpawnUrlOpener() {
  reap(false);
}

bool SpawnUrlOpener::open(const std::string& address) {
  reap(false);
  // argv needs writable char pointers, so both strings are copied; the copies must live until the
  // spawn call returns.
  std::string program = program_;
  std::string argument = address;
  char* argv[] = {program.data(), argument.data(), nullptr};
  pid_t pid = 0;
  int result = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
  if (result != 0) {
    // posix_spawnp returns the error number itself, so strerror gets result and not errno.
    log().warningf("Device: could not start '{}' to open the address: {}", program_, std::strerror(result));
    return false;
  }
  children_.push_back(pid);
  return true;
}

void SpawnUrlOpener::reap(bool block) {
  std::erase_if(children_, [block](pid_t pid) {
    int status = 0;
    // With WNOHANG a program still running gives 0 and stays in the list. ECHILD means there is no
    // such child left to wait for, so the entry is dropped as well.
    pid_t done = waitpid(pid, &status, block ? 0 : WNOHANG);
    return done == pid || (done < 0 && errno == ECHILD);
  });
}

bool LogUrlOpener::open(const std::string& address) {
  log().info("Device: no browser in a headless run; not opening " + address);
  return true;
}

#ifdef __EMSCRIPTEN__
// The body is JavaScript, which clang-format would take apart.
// clang-format off
EM_JS(int, barnslide_open_tab, (const char* address), {
  return window.open(UTF8ToString(address), "_blank", "noopener") ? 1 : 0;
});
// clang-format on

bool NewTabUrlOpener::open(const std::string& address) {
  if (barnslide_open_tab(address.c_str()) != 0) return true;
  log().warning("Device: the browser did not open a new tab (a pop-up blocker?)");
  return false;
}
#endif

namespace {

// Where this build shows a page: a new tab in the browser, the desktop's opener elsewhere.
std::unique_ptr<UrlOpener> platformUrlOpener() {
#ifdef __EMSCRIPTEN__
  return std::make_unique<NewTabUrlOpener>();
#else
  return std::make_unique<SpawnUrlOpener>();
#endif
}

}  // namespace

void rumbleGamepads(int64_t milliseconds) {
  if (SDL_WasInit(SDL_INIT_GAMECONTROLLER) == 0) return;
  // Clamped before the cast, since a negative value would wrap to a huge unsigned duration.
  auto duration = static_cast<Uint32>(std::clamp<int64_t>(milliseconds, 0, 60000));
  for (int i = 0; i < SDL_NumJoysticks(); ++i) {
    if (!SDL_IsGameController(i)) continue;
    // Opening an open controller only adds a reference; closing takes it away again.
    if (SDL_GameController* pad = SDL_GameControllerOpen(i)) {
      SDL_GameControllerRumble(pad, 0x7fff, 0xbfff, duration);
      SDL_GameControllerClose(pad);
    }
  }
}

// Any nonzero randomStart repeats the same sequence of numbers from run to run.
Device::Device(Engine& engine, DeviceSettings settings)
    : engine_(engine),
      internetReachable_(settings.internetReachable),
      random_(settings.randomStart != 0 ? settings.randomStart : std::random_device{}()),
      opener_(engine.settings().headless ? std::make_unique<LogUrlOpener>() : platformUrlOpener()),
      rumble_(rumbleGamepads) {}

Device::~Device() = default;

void Device::setInternetReachable(bool reachable) {
  if (reachable == internetReachable_) return;
  internetReachable_ = reachable;
  engine_.log().info(reachable ? "Device: the internet is reachable"
                               : "Device: the internet is not reachable");
}

bool Device::openUrl(const std::string& address) {
  if (!isWebAddress(address)) {
    engine_.log().warning("Device: refused to open '" + printable(address) +
                          "': only http and https addresses open in the browser");
    return false;
  }
  // The address can be logged as it stands, because isWebAddress has already ruled out control
  // characters.
  engine_.log().info("Device: opening " + address);
  return opener_->open(address);
}

void Device::setUrlOpener(std::unique_ptr<UrlOpener> opener) {
  // Null selects the platform's opener, so opener_ is never null and openUrl need not test it.
  opener_ = opener ? std::move(opener) : platformUrlOpener();
}

void Device::quit() {
  engine_.log().info("Device: quitting");
  engine_.requestQuit();
}

int Device::randomRange(int min, int max) {
  // The distribution requires its lower bound not to exceed its upper one. An empty range also
  // leaves the generator where it was.
  if (max <= min) return min;
  // The distribution includes both ends, hence max - 1: randomRange(0, 3) yields 0, 1 or 2.
  std::uniform_int_distribution<int> distribution(min, max - 1);
  return distribution(random_);
}

void Device::vibrate(int64_t milliseconds) {
  milliseconds = std::max<int64_t>(milliseconds, 0);
  engine_.log().infof("Vibrate {} ms", milliseconds);
  // Calling an empty std::function throws, so setRumble may be given one to switch the rumble off.
  if (rumble_) rumble_(milliseconds);
}

void Device::frameEnded() {
  if (auto* spawner = dynamic_cast<SpawnUrlOpener*>(opener_.get())) spawner->reap(false);
}

}  // namespace barn
