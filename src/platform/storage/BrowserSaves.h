#pragma once

#include <string>

namespace barn {

// In the browser the save folder lives in memory and is kept in the page's IndexedDB between
// visits: it is read back asynchronously before the game starts and written back after each
// save. On the desktop the folder is on disk, so there is nothing to wait for or to copy.

// Starts reading the kept folder back (creating the folder when missing).
void startLoadingBrowserSaves(const std::string& folder);
// True once that has finished, well or not (a failure is logged; the game starts afresh).
bool browserSavesLoaded();
// Runs `start` once the kept folder has been read back: from the browser's frame callback there
// (this returns at once, the caller's stack staying alive with the page), at once on the desktop.
void whenBrowserSavesLoaded(void (*start)(void*), void* argument);
// Copies the folder to IndexedDB, after the copy already running when there is one.
void persistBrowserSaves();

}  // namespace barn
