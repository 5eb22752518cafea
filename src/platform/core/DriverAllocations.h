#pragma once

namespace barn {

// Under the leak checker, keeps the loaded GL driver and display modules in memory until the
// process ends. They keep a few allocations for the life of the process; unloaded before the
// leak check runs, they would leave them looking lost. Does nothing in normal builds.
void keepGraphicsDriversLoaded();

}  // namespace barn
