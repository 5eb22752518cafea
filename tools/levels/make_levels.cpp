// Turns the level text sources (tools/levels/<name>.txt) into level images and their side files
// (content/levels/<name>.png and <name>.json), after solving each one. A level with a problem
// is reported and left unwritten, so a broken source never replaces a good image.
//
//   barnslide_levels [--check] [--show] [SOURCES_DIR [OUTPUT_DIR]]
//
// Each level's scene (content/scenes/FasesOficiais - <name>.json next to OUTPUT_DIR, or a named
// level's own scene, "FaseIntro.json") must place the devices of its source where the source puts
// them.
//
// --check solves and reports without writing anything; --show draws each level with the
// resting cells the animal can reach ('o', or '!' where the goal is lost).

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "levels/LevelDesign.h"
#include "levels/ScenePortals.h"

namespace fs = std::filesystem;
using namespace barn::levels;

namespace {

bool readText(const fs::path& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream buffer;
  buffer << in.rdbuf();
  text = buffer.str();
  return static_cast<bool>(in) || in.eof();
}

// Writes next to the target first and renames over it, so a failed write leaves the old file.
bool replaceFile(const fs::path& target, const std::string& bytes) {
  fs::path temporary = target;
  temporary += ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) return false;
  }
  std::error_code error;
  fs::rename(temporary, target, error);
  if (error) fs::remove(temporary, error);
  return !error;
}

bool replaceImage(const fs::path& target, const barn::Texture& image) {
  fs::path temporary = target;
  temporary += ".tmp";
  if (!image.savePng(temporary.string())) return false;
  std::error_code error;
  fs::rename(temporary, target, error);
  if (error) fs::remove(temporary, error);
  return !error;
}

}  // namespace

int main(int argc, char** argv) {
  bool checkOnly = false;
  bool show = false;
  std::vector<std::string> positional;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--check") {
      checkOnly = true;
    } else if (arg == "--show") {
      show = true;
    } else if (arg == "-h" || arg == "--help") {
      std::cout << "usage: barnslide_levels [--check] [--show] [SOURCES_DIR [OUTPUT_DIR]]\n";
      return 0;
    } else if (!arg.empty() && arg.front() == '-') {
      std::cerr << "barnslide_levels: unknown option '" << arg << "' (try --help)\n";
      return 2;
    } else {
      positional.push_back(arg);
    }
  }
  if (positional.size() > 2) {
    std::cerr << "barnslide_levels: too many arguments (try --help)\n";
    return 2;
  }
  fs::path sources = positional.size() > 0 ? fs::path(positional[0]) : fs::path(BARNSLIDE_LEVEL_SOURCES);
  fs::path output = positional.size() > 1 ? fs::path(positional[1]) : fs::path(BARNSLIDE_LEVEL_OUTPUT);

  std::error_code error;
  std::vector<fs::path> files;
  for (fs::directory_iterator it(sources, error), end; !error && it != end; it.increment(error))
    if (it->is_regular_file() && it->path().extension() == ".txt") files.push_back(it->path());
  if (error) {
    std::cerr << "barnslide_levels: cannot read " << sources << ": " << error.message() << "\n";
    return 1;
  }
  if (files.empty()) {
    std::cerr << "barnslide_levels: no level sources (*.txt) in " << sources << "\n";
    return 1;
  }
  std::sort(files.begin(), files.end());
  if (!checkOnly && !fs::is_directory(output) && !fs::create_directories(output, error)) {
    std::cerr << "barnslide_levels: cannot create " << output << ": " << error.message() << "\n";
    return 1;
  }

  int failures = 0;
  for (const fs::path& file : files) {
    std::string name = file.stem().string();
    std::string text;
    if (!readText(file, text)) {
      std::cerr << file.string() << ": cannot be read\n";
      ++failures;
      continue;
    }
    std::string why;
    auto design = parseLevelText(text, name, &why);
    if (!design) {
      std::cerr << file.string() << ": " << why << "\n";
      ++failures;
      continue;
    }
    // The scene that places the level's devices must agree with the source; it also says which
    // way each portal sends its arrivals, which the solver needs.
    fs::path scene = output.parent_path() / "scenes" / (levelSceneName(name) + ".json");
    std::string sceneText;
    const bool haveScene = readText(scene, sceneText);
    if (haveScene) takeScenePortalExits(*design, sceneText);
    LevelAnalysis analysis = analyse(*design);
    std::vector<std::string> problems = designProblems(*design, analysis);
    if (haveScene) {
      for (const auto& problem : sceneDeviceProblems(*design, sceneText))
        problems.push_back(scene.filename().string() + ": " + problem);
    } else if (!design->devices.empty() || !design->portals.empty()) {
      problems.push_back("its devices need the scene " + scene.string());
    }
    if (show) std::cout << drawAnalysis(*design, analysis);
    if (!problems.empty()) {
      for (const auto& problem : problems) std::cerr << name << ": " << problem << "\n";
      ++failures;
      continue;
    }
    std::cout << name << "  " << design->width << "x" << design->height << "  " << design->coinCount()
              << " coins  " << analysis.minMoves << " moves:";
    for (Direction d : analysis.solution) std::cout << ' ' << directionName(d);
    std::cout << "\n";
    if (checkOnly) continue;
    if (!replaceImage(output / (name + ".png"), *paintLevel(*design)) ||
        !replaceFile(output / (name + ".json"), levelInfoJson(*design, analysis))) {
      std::cerr << name << ": cannot write into " << output << "\n";
      ++failures;
    }
  }
  return failures == 0 ? 0 : 1;
}
