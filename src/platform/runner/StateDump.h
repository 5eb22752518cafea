#pragma once

#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/runtime/Engine.h"

namespace barn {

// The state of a running game as JSON, written by the headless runner after its last frame:
//   {"scene": NAME, "frame": N,
//    "objects": [{"path": "World/Player", "name", "tag", "layer", "active", "activeInHierarchy",
//                 "position": [x, y, z] (world), "components": [{"type", "enabled", "fields": {...}}]}],
//    "controls": [...]}
// Objects are listed depth first, the active scene's first, then the objects kept across
// loads (marked "kept": true). Fields are the ones the type registry knows.
//
// Other parts of the engine add their own top-level sections through setDumpSection: the
// user interface fills "controls", which is an empty list until it does.
using DumpSection = std::function<nlohmann::json(Engine& engine)>;

// Adds or replaces a top-level section; an empty function removes it ("controls" then reads []).
void setDumpSection(const std::string& key, DumpSection section);

// Members in the order shown above.
nlohmann::ordered_json dumpState(Engine& engine);
nlohmann::ordered_json dumpObject(const SceneObject& object);

}  // namespace barn
