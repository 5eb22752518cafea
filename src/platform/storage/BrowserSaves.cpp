#include "platform/storage/BrowserSaves.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

// The folder is mounted on IDBFS once; Module.barnslideSaves tracks the copies so that a save
// made while one runs is copied after it (IDBFS refuses overlapping copies). The bodies are
// JavaScript, which clang-format would take apart.
// clang-format off
EM_JS(void, barnslide_mount_saves, (const char* folder), {
  const path = UTF8ToString(folder);
  const state = Module.barnslideSaves = {loaded: false, copying: false, again: false};
  try {
    FS.mkdirTree(path);
    FS.mount(IDBFS, {}, path);
  } catch (e) {
    console.error("Saves: the browser cannot keep the save folder (" + e + "); playing without saves that last");
    state.loaded = true;
    return;
  }
  FS.syncfs(true, function(error) {
    if (error) console.error("Saves: could not read the kept saves (" + error + ")");
    state.loaded = true;
  });
});

EM_JS(int, barnslide_saves_loaded, (), {
  return Module.barnslideSaves && Module.barnslideSaves.loaded ? 1 : 0;
});

EM_JS(void, barnslide_persist_saves, (), {
  const state = Module.barnslideSaves;
  if (!state || !state.loaded) return;
  if (state.copying) {
    state.again = true;
    return;
  }
  const copy = function() {
    state.copying = true;
    state.again = false;
    FS.syncfs(false, function(error) {
      if (error) console.error("Saves: could not keep the saves in the browser (" + error + ")");
      state.copying = false;
      if (state.again) copy();
    });
  };
  copy();
});
// clang-format on

namespace barn {

void startLoadingBrowserSaves(const std::string& folder) {
  barnslide_mount_saves(folder.c_str());
}

bool browserSavesLoaded() {
  return barnslide_saves_loaded() != 0;
}

void persistBrowserSaves() {
  barnslide_persist_saves();
}

namespace {

struct PendingStart {
  void (*start)(void*);
  void* argument;
};

void startWhenLoaded(void* pending) {
  if (!browserSavesLoaded()) return;
  emscripten_cancel_main_loop();
  auto [start, argument] = *static_cast<PendingStart*>(pending);
  start(argument);
}

}  // namespace

void whenBrowserSavesLoaded(void (*start)(void*), void* argument) {
  static PendingStart pending;
  pending = {start, argument};
  emscripten_set_main_loop_arg(startWhenLoaded, &pending, 0, 1);
}

}  // namespace barn

#else

namespace barn {

// The desktop folder is the disk itself.
void startLoadingBrowserSaves(const std::string&) {}
bool browserSavesLoaded() {
  return true;
}
void persistBrowserSaves() {}
void whenBrowserSavesLoaded(void (*start)(void*), void* argument) {
  start(argument);
}

}  // namespace barn

#endif
