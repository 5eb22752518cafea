#pragma once

#include <stdexcept>
#include <string>

namespace barn {

// Where in content a faulty value sits: the file as messages show it
// ("content/scenes/Menu.json"), in scene and template files the object's path and the
// component, and the field path below them ("speed", "tracks[2].keys[0].time"). Any part may
// be empty.
struct ContentLocation {
  std::string file;
  std::string object;
  std::string component;
  std::string field;

  // file: object "World/Player", component PlayerControl, field "speed"
  std::string describe() const;
};

// The one error every content reader throws: the message names the file, the object and the
// field, then says what is wrong.
class ContentError : public std::runtime_error {
 public:
  // A message that names what it is about itself (a content path, a whole file).
  explicit ContentError(const std::string& message);
  ContentError(ContentLocation location, const std::string& reason);

  const ContentLocation& location() const { return location_; }
  // What is wrong, without the location.
  const std::string& reason() const { return reason_; }

 private:
  ContentLocation location_;
  std::string reason_;
};

}  // namespace barn
