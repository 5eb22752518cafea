#pragma once

namespace barn {

// Holds SDL's video subsystem open from before the game starts its threads until the game
// ends. Opening it reads X11's compose table through stdio a character at a time, and once a
// second thread exists every one of those reads takes the stream's lock (8 ms of the start-up
// on the software renderer); windows opened later share this connection.
class DisplayConnection {
 public:
  DisplayConnection();
  ~DisplayConnection();
  DisplayConnection(const DisplayConnection&) = delete;
  DisplayConnection& operator=(const DisplayConnection&) = delete;

 private:
  // False when no video driver could start: Window::open then tries again and reports why.
  bool connected_ = false;
};

}  // namespace barn
