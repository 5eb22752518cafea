/*
 * Turns a content location and a reason into one error message, leaving out the parts of the
 * location that are empty.
 */
#include "platform/serialization/ContentError.h"

namespace barn {

std::string ContentLocation::describe() const {
  std::string parts;
  // Puts a comma before every part but the first.
  auto add = [&](const std::string& part) { parts += (parts.empty() ? "" : ", ") + part; };
  if (!object.empty()) add("object \"" + object + "\"");
  if (!component.empty()) add("component " + component);
  if (!field.empty()) add("field \"" + field + "\"");
  if (file.empty()) return parts;
  return parts.empty() ? file : file + ": " + parts;
}

namespace {

std::string located(const ContentLocation& location, const std::string& reason) {
  std::string where = location.describe();
  return where.empty() ? reason : where + ": " + reason;
}

}  // namespace

ContentError::ContentError(const std::string& message) : std::runtime_error(message), reason_(message) {}

// The base class comes first, so the message is built before location is moved from.
ContentError::ContentError(ContentLocation location, const std::string& reason)
    : std::runtime_error(located(location, reason)), location_(std::move(location)), reason_(reason) {}

}  // namespace barn
