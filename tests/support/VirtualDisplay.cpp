/*
 * Provides an X display for the tests: a DISPLAY already set is used as it is, otherwise an Xvfb
 * is started and DISPLAY is pointed at it. SDL is then told to use x11, and the destructor undoes
 * these changes. The environment belongs to the whole process, so SDL's video has to be
 * initialised after construction.
 */
#include "support/VirtualDisplay.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

extern char** environ;

namespace barn {

VirtualDisplay::VirtualDisplay() {
  if (const char* display = std::getenv("DISPLAY"); display && *display) {
    name_ = display;
  } else {
    // Xvfb picks a free display number and writes it to the pipe once it accepts clients.
    int ready[2];
    if (pipe(ready) != 0) {
      problem_ = "no pipe for Xvfb";
      return;
    }
    std::string fd = std::to_string(ready[1]);
    std::vector<std::string> args{"Xvfb", "-displayfd",   fd,          "-screen",
                                  "0",    "1080x1920x24", "-nolisten", "tcp"};
    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child needs only the write end, which it inherits under the number passed to -displayfd.
    posix_spawn_file_actions_addclose(&actions, ready[0]);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", 0, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", 0, 0);
    int spawned = posix_spawnp(&server_, "Xvfb", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // Without this the pipe would stay open after an Xvfb that dies early, and the loop below
    // would wait out its timeout.
    close(ready[1]);
    if (spawned != 0) {
      server_ = -1;
      close(ready[0]);
      problem_ = "no display, and Xvfb could not be started (is it installed?)";
      return;
    }
    // Reads up to the newline: "99" makes the name ":99". A wait of 10 seconds for a byte, or the
    // end of the pipe, stops the loop too.
    std::string number;
    pollfd watch{ready[0], POLLIN, 0};
    char c = 0;
    while (poll(&watch, 1, 10000) > 0 && read(ready[0], &c, 1) == 1 && c != '\n') number += c;
    close(ready[0]);
    // server_ keeps its process id here, so the destructor still ends the process.
    if (number.empty()) {
      problem_ = "Xvfb did not start";
      return;
    }
    name_ = ":" + number;
    setenv("DISPLAY", name_.c_str(), 1);
  }
  if (const char* driver = std::getenv("SDL_VIDEODRIVER")) previousDriver_ = driver;
  setenv("SDL_VIDEODRIVER", "x11", 1);
}

VirtualDisplay::~VirtualDisplay() {
  if (server_ > 0) {
    kill(server_, SIGTERM);
    int status = 0;
    // Reaps the server, so that no zombie process is left behind.
    waitpid(server_, &status, 0);
    unsetenv("DISPLAY");
  }
  if (available()) {
    if (previousDriver_)
      setenv("SDL_VIDEODRIVER", previousDriver_->c_str(), 1);
    else
      unsetenv("SDL_VIDEODRIVER");
  }
}

}  // namespace barn
