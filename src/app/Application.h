#pragma once

namespace barn {
// Parses the command line and runs the game in a window, headless, or for a screenshot.
int runApplication(int argc, char** argv);
}  // namespace barn
