#pragma once

namespace barn {

// Under the leak checker, keeps the loaded GL driver modules in memory until the process ends.
// The driver keeps a few allocations for the life of the process; unloaded before the leak
// check runs, it would leave them looking lost. Does nothing in normal builds.
void keepGraphicsDriversLoaded();

}  // namespace barn
