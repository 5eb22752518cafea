#pragma once

// The portals of a level source against its scene: where the scene's portal copies stand, whom
// they name as partner and exit point, and which way each sends its arrivals, which the solver
// needs to follow a slide through a pair.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "levels/LevelDesign.h"

namespace barn::levels {

// Gives each portal of the design the direction its copy in the scene (`scene`, the scene file's
// text) sends arrivals; a portal the scene does not place keeps no direction.
void takeScenePortalExits(LevelDesign& design, std::string_view scene);

// Where the scene's portals differ from the source, one line each: every digit cell holds a
// portal copy naming the other cell's copy as `broPortal` and that copy's "Exit" as
// `trBroPortal`, turned to match its `direction`; the scene has no portal off those cells.
std::vector<std::string> scenePortalProblems(const LevelDesign& design, std::string_view scene);

// The design rules of portals, one line each: every portal knows its way out, and the cell in
// front of it that way (where its arrivals appear) is open floor.
std::vector<std::string> portalProblems(const LevelDesign& design);

// A shipped level as the tools read it: the source `<sources>/<name>.txt`, with the portal exits
// of its scene `<scenes>/<levelSceneName(name)>.json` when there is one.
std::optional<LevelDesign> loadLevel(const std::filesystem::path& sources,
                                     const std::filesystem::path& scenes, const std::string& name,
                                     std::string* error);

}  // namespace barn::levels
