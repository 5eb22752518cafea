#include "app/Application.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>

#include <fmt/format.h>
#include <CLI/CLI.hpp>

#include "app/GameSetup.h"
#include "platform/content/ContentLibrary.h"
#include "platform/input/SdlInput.h"
#include "platform/render/RenderSystem.h"
#include "platform/runner/Replay.h"
#include "platform/runner/StateDump.h"
#include "platform/storage/BrowserSaves.h"
#include "platform/storage/Storage.h"
#include "platform/window/DisplayConnection.h"
#include "platform/window/Window.h"

namespace barn {

namespace fs = std::filesystem;

namespace {

enum class Mode { Window, Headless, Screenshot };

struct Options {
  Mode mode = Mode::Window;
  std::string scene;
  uint64_t frames = 1;
  float frameTime = 1.0f / 60.0f;
  std::string inputFile;
  std::string dumpFile;
  std::string screenshotFile;
  std::string recordAudioFile;
  std::string contentDir;
  std::string dataDir;
  bool offline = false;
  AdNetworkSettings ads;
  uint64_t randomStart = 0;
  int screenWidth = 0, screenHeight = 0;  // 0: the default phone size
#ifdef BARNSLIDE_DEVELOPER_BUILD
  // A developer build starts with this on; other builds need --developer.
  bool developer = true;
#else
  bool developer = false;
#endif
};

template <class... Args>
void complain(fmt::format_string<Args...> format, Args&&... args) {
  // Goes to standard error, so these messages do not mix with a dump written to standard output.
  std::fprintf(stderr, "barnslide: %s\n", fmt::format(format, std::forward<Args>(args)...).c_str());
}

// An option given an empty value ("--scene ''") is a mistake, not a request for the default.
const CLI::Validator kNotEmpty([](std::string& value) { return value.empty() ? "the value is empty" : ""; },
                               "NOT EMPTY");

// Whole numbers on the command line are written in decimal digits only: no sign, no base prefix
// ("010" is ten, not eight; "0x10" is refused), at most `most`.
CLI::Validator decimalUpTo(uint64_t most) {
  // Has to be attached with transform, not check: it rewrites the text, and CLI11 keeps a
  // validator's changes only for a transform.
  return CLI::Validator(
      [most](std::string& value) -> std::string {
        if (value.empty() || value.find_first_not_of("0123456789") != std::string::npos)
          return "'" + value + "' is not a whole number written in decimal digits";
        // Strips leading zeros before the length test below, which would otherwise count them:
        // "010" becomes "10", and "000", having no other digit, becomes "0".
        const size_t first = value.find_first_not_of('0');
        value = first == std::string::npos ? "0" : value.substr(first);
        // The largest 64-bit number has 20 digits. Longer text is refused by its length, and text
        // of equal length compares in the same order as its number, so 18446744073709551616 is
        // refused here and std::stoull never sees a value it would throw on.
        if (value.size() > 20 || (value.size() == 20 && value > "18446744073709551615") ||
            std::stoull(value) > most)
          return "'" + value + "' is larger than " + std::to_string(most);
        return "";
      },
      "DECIMAL");
}

// A number of seconds must be a finite number ("nan" and "inf" are refused).
const CLI::Validator kFinite(
    [](std::string& value) -> std::string {
      char* end = nullptr;
      const double number = std::strtod(value.c_str(), &end);
      // The whole text must be used up: "1/60" stops at the slash and is refused, as is text with
      // no number at its start.
      if (end == value.c_str() || *end != '\0' || !std::isfinite(number))
        return "'" + value + "' is not a finite number";
      return "";
    },
    "FINITE");

// Parses the command line. Returns an exit code when the program should stop now (help, or
// bad arguments), nothing when it should run.
std::optional<int> parseCommandLine(int argc, char** argv, Options& options) {
  CLI::App app("Barnslide: a swipe-to-slide barnyard puzzle.", "barnslide");
  bool headless = false;
  app.add_flag("--headless", headless, "Run without a window: fixed frame time, a set number of frames");
  app.add_option("--scene", options.scene, "The scene to start in (default: the first of the build list)")
      ->check(kNotEmpty);
  auto* frames = app.add_option("--frames", options.frames,
                                "Frames to run (default 1; in a window: close after that many)")
                     ->transform(decimalUpTo(ReplayInput::kMaxFrame));
  auto* frameTime = app.add_option("--frame-time", options.frameTime, "Seconds per frame (default 1/60)")
                        ->check(kFinite)
                        ->check(CLI::Range(1e-6, 1.0));
  auto* input = app.add_option("--input", options.inputFile, "Replay file of touches and keys to play")
                    ->check(CLI::ExistingFile);
  auto* dump = app.add_option("--dump", options.dumpFile,
                              "Write the game state as JSON after the last frame ('-': standard output)")
                   ->check(kNotEmpty);
  app.add_option("--screenshot", options.screenshotFile,
                 "Render offscreen after the last frame and save a PNG")
      ->check(kNotEmpty);
  auto* recordAudio =
      app.add_option(
             "--record-audio", options.recordAudioFile,
             "Headless: write what the game played, mixed as a player hears it, to a WAV file (in game time)")
          ->check(kNotEmpty);
  app.add_option("--content", options.contentDir, "The content folder")->check(CLI::ExistingDirectory);
  app.add_option("--data-dir", options.dataDir, "The folder for save files and preferences")
      ->check(kNotEmpty);
  app.add_flag("--offline", options.offline, "Behave as if the internet could not be reached");
  std::string ads;
  app.add_option(
      "--ads", ads,
      "The simulated ad network: fill=SHARE,latency=SECONDS,fail=SHARE,video=SECONDS (any of them)");
  app.add_option("--random-start", options.randomStart,
                 "Starting value of the game's random numbers (default: different every run)")
      ->transform(decimalUpTo(std::numeric_limits<uint64_t>::max()));
  std::string screenSize;
  auto* screen = app.add_option("--screen", screenSize,
                                "Headless: the screen size in pixels, WIDTHxHEIGHT (default 540x960)");
  app.add_flag("--developer", options.developer,
               "Developer run: debug and cheat keys work, the debug overlay shows");

  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForAllHelp& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    app.exit(e);
    return 2;
  }

  if (!ads.empty()) {
    std::string error;
    std::optional<AdNetworkSettings> parsed = parseAdNetworkSettings(ads, &error);
    if (!parsed) {
      complain("--ads: {}", error);
      return 2;
    }
    options.ads = *parsed;
  }
  if (!screenSize.empty()) {
    int width = 0, height = 0;
    char x = 0, rest = 0;
    // Each side within what a GL context can draw into on any machine.
    if (std::sscanf(screenSize.c_str(), "%d%c%d%c", &width, &x, &height, &rest) != 3 ||
        (x != 'x' && x != 'X') || width < 16 || height < 16 || width > 4096 || height > 4096) {
      complain("--screen: '{}' is not WIDTHxHEIGHT with sides from 16 to 4096 pixels", screenSize);
      return 2;
    }
    options.screenWidth = width;
    options.screenHeight = height;
  }
  if (!options.screenshotFile.empty())
    options.mode = Mode::Screenshot;
  else if (headless)
    options.mode = Mode::Headless;
  if (options.mode == Mode::Window) {
    // A window runs until it is closed, or for --frames frames (to measure a cold start).
    options.frames = frames->count() > 0 ? options.frames : 0;
    for (const CLI::Option* option : {frameTime, input, dump, recordAudio, screen}) {
      if (option->count() > 0) {
        complain("{} needs --headless or --screenshot", option->get_name());
        return 2;
      }
    }
  }
  return std::nullopt;
}

fs::path executableFolder() {
  std::error_code error;
  // Linux keeps the running program's path behind this link. When it cannot be read, the empty
  // path makes findContent leave this candidate out.
  fs::path self = fs::read_symlink("/proc/self/exe", error);
  return error ? fs::path() : self.parent_path();
}

// The content folder: --content, else $BARNSLIDE_CONTENT_DIR, else the source tree's, else a
// "content" folder next to the executable.
std::optional<fs::path> findContent(const Options& options) {
  if (!options.contentDir.empty()) return fs::path(options.contentDir);
  std::vector<fs::path> candidates;
  // A folder named in the environment is returned untested, so a wrong name is not quietly
  // replaced by a default further down. An empty variable counts as unset.
  if (const char* dir = std::getenv("BARNSLIDE_CONTENT_DIR"); dir && *dir) return fs::path(dir);
#ifdef BARNSLIDE_CONTENT_DIR
  candidates.emplace_back(BARNSLIDE_CONTENT_DIR);
#endif
  if (fs::path exe = executableFolder(); !exe.empty()) candidates.push_back(exe / "content");
  for (const fs::path& candidate : candidates) {
    std::error_code error;
    // The form with an error code does not throw, so a candidate that cannot be examined is passed
    // over like a missing one.
    if (fs::is_directory(candidate, error)) return candidate;
  }
  return std::nullopt;
}

bool writeDump(Engine& engine, const std::string& target) {
  const std::string text = dumpState(engine).dump(2) + "\n";
  if (target == "-") {
    std::fwrite(text.data(), 1, text.size(), stdout);
    // Output is buffered, so a full disk or closed pipe may show only at the flush.
    return std::fflush(stdout) == 0;
  }
  std::ofstream out(target, std::ios::binary | std::ios::trunc);
  out << text;
  // Closed before the test, because the last buffered bytes are written here and a failure to
  // write them sets the stream's state.
  out.close();
  if (!out) {
    complain("cannot write the dump to {}", target);
    return false;
  }
  return true;
}

// Runs the given number of frames at a fixed frame time, or fewer when the game quits.
void runFrames(Engine& engine, const Options& options) {
  // The quit request is tested before each frame, so the frame that asks to quit is finished and
  // no other follows. With zero frames the loop is skipped and a dump shows the scene just as
  // loaded.
  for (uint64_t i = 0; i < options.frames && !engine.quitRequested(); ++i) engine.frame(options.frameTime);
}

// Starts the first scene; false (reported) when it cannot be loaded.
using SceneStarter = std::function<bool()>;

// Writes the recorder's mix of the run; without a recorder (OpenAL could not make one) it says
// so and fails rather than leave a silent file that looks like a recording.
bool writeRecording(Engine& engine, const std::string& target) {
  AudioSystem* audio = engine.system<AudioSystem>();
  if (!audio || audio->output() != AudioOutput::Recorder) {
    complain("no sound could be recorded (see the log above); {} was not written", target);
    return false;
  }
  std::string error;
  if (!audio->saveRecording(target, error)) {
    complain("cannot write the recording to {}: {}", target, error);
    return false;
  }
  return true;
}

int runHeadless(Engine& engine, const Options& options, const SceneStarter& startScene) {
  // Each step that fails ends the run with 1, so a dump that cannot be written also means no
  // recording is attempted.
  if (!startScene()) return 1;
  runFrames(engine, options);
  if (!options.dumpFile.empty() && !writeDump(engine, options.dumpFile)) return 1;
  if (!options.recordAudioFile.empty() && !writeRecording(engine, options.recordAudioFile)) return 1;
  // Failed saves do not stop the frames, but they turn an otherwise complete run into a failure,
  // so a script calling the program notices lost data.
  if (const Storage* storage = engine.system<Storage>(); storage && storage->failedWrites() > 0) {
    complain("{} save or preference write(s) failed in {}; see the log", storage->failedWrites(),
             storage->folder().string());
    return 1;
  }
  return 0;
}

// The window opens before the first scene starts, so that the scene goes live with the
// screen size of the window; then the window runs the frame loop until it is closed or the
// game quits.
int runWindow(Engine& engine, const Options& options, const SceneStarter& startScene) {
  std::string error;
  std::unique_ptr<Window> window = Window::open(engine, WindowOptions{}, &error);
  if (!window) {
    complain("cannot open a window: {}; --headless runs without one", error);
    return 1;
  }
  SdlInputSource input(engine.screen());
  window->setEventHook([&input](const SDL_Event& event) { input.push(event); });
  engine.setInputSource(&input);
  int code = startScene() ? window->run(options.frames) : 1;
  engine.setInputSource(nullptr);
  return code;
}

// Draws offscreen every frame (so the interface of the last frame is in the picture), runs the
// frames like the headless mode, then saves what was drawn last.
int runScreenshot(Engine& engine, const Options& options, const SceneStarter& startScene) {
  std::string error;
  if (!enableOffscreenRendering(engine, &error)) {
    complain("cannot render offscreen: {}; no screenshot was written", error);
    return 1;
  }
  if (!startScene()) return 1;
  runFrames(engine, options);
  // Comes before the dump and recording, so a picture that cannot be saved ends the run without
  // either.
  if (!renderScreenshot(engine, options.screenshotFile)) {
    complain("the screenshot could not be written to {} (see the log above)", options.screenshotFile);
    return 1;
  }
  if (!options.dumpFile.empty() && !writeDump(engine, options.dumpFile)) return 1;
  if (!options.recordAudioFile.empty() && !writeRecording(engine, options.recordAudioFile)) return 1;
  if (const Storage* storage = engine.system<Storage>(); storage && storage->failedWrites() > 0) {
    complain("{} save or preference write(s) failed in {}; see the log", storage->failedWrites(),
             storage->folder().string());
    return 1;
  }
  return 0;
}

int run(const Options& options) {
  std::optional<fs::path> content = findContent(options);
  if (!content) {
    complain("no content folder found; pass --content DIR or set BARNSLIDE_CONTENT_DIR");
    return 1;
  }

  // Connected before the game's threads start (sound, ads), which would slow the connection.
  std::optional<DisplayConnection> display;
  if (options.mode == Mode::Window) display.emplace();

  GameSetup setup;
  setup.contentDir = *content;
  setup.dataDir = options.dataDir.empty() ? Storage::defaultFolder() : fs::path(options.dataDir);
  setup.device.internetReachable = !options.offline;
  setup.device.randomStart = options.randomStart;
  setup.ads = options.ads;
  setup.ads.randomStart = options.randomStart;
  // Headless runs are silent unless they record: the recorder mixes each frame's worth of sound
  // in step with game time.
  if (options.mode != Mode::Window)
    setup.audio.output = options.recordAudioFile.empty() ? AudioOutput::Silent : AudioOutput::Recorder;

  EngineSettings settings;
  settings.headless = options.mode != Mode::Window;
  settings.developer = options.developer;
  Engine engine(settings);
  if (options.screenWidth > 0) {
    engine.screen().width = options.screenWidth;
    engine.screen().height = options.screenHeight;
  }

  ContentLibrary* library = nullptr;
  try {
    library = &setUpGame(engine, setup);
  } catch (const std::exception& e) {
    complain("cannot use the content in {}: {}", content->string(), e.what());
    return 1;
  }

  std::unique_ptr<ReplayInput> replay;
  if (!options.inputFile.empty()) {
    try {
      replay = std::make_unique<ReplayInput>(ReplayInput::fromFile(options.inputFile));
    } catch (const ReplayError& e) {
      complain("{}", e.what());
      return 1;
    }
    engine.setInputSource(replay.get());
  }

  std::string scene = options.scene;
  if (scene.empty()) {
    if (library->buildList().empty()) {
      complain("the build list of {} names no scene", content->string());
      return 1;
    }
    scene = library->buildList().front();
  } else if (!engine.isInBuildList(scene)) {
    std::string known;
    for (const std::string& name : library->buildList())
      known += (known.empty() ? "" : ", ") + ("'" + name + "'");
    complain("unknown scene '{}'; the build list has {}", scene, known.empty() ? "no scenes" : known);
    return 1;
  }

  SceneStarter startScene = [&] {
    std::string error;
    if (engine.loadSceneNow(scene, &error)) return true;
    complain("scene '{}' failed to load: {}", scene, error);
    return false;
  };
  try {
    int code = 0;
    switch (options.mode) {
      case Mode::Headless:
        code = runHeadless(engine, options, startScene);
        break;
      case Mode::Screenshot:
        code = runScreenshot(engine, options, startScene);
        break;
      case Mode::Window:
        code = runWindow(engine, options, startScene);
        break;
    }
    if (replay && engine.time().frameCount < replay->endFrame())
      log().warningf("The replay {} goes on to frame {}; only {} frames ran", options.inputFile,
                     replay->endFrame() - 1, engine.time().frameCount);
    return code;
  } catch (const std::exception& e) {
    complain("stopped in frame {} of scene '{}': {}", engine.time().frameCount, engine.activeScene().name(),
             e.what());
    return 1;
  }
}

}  // namespace

int runApplication(int argc, char** argv) {
  static Options options;  // outlives this call in the browser, where the game starts later
  options = Options{};
  if (std::optional<int> code = parseCommandLine(argc, argv, options)) return *code;
  // In the browser the save folder is read back from the page's storage before anything reads it.
  startLoadingBrowserSaves(
      (options.dataDir.empty() ? Storage::defaultFolder() : fs::path(options.dataDir)).string());
  static int code = 0;
  whenBrowserSavesLoaded([](void*) { code = run(options); }, nullptr);
  return code;
}

}  // namespace barn
