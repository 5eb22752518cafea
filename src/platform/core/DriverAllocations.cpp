#include "platform/core/DriverAllocations.h"

#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>
#include <link.h>

#include <string>
#include <vector>
#endif

namespace barn {

void keepGraphicsDriversLoaded() {
#if defined(__SANITIZE_ADDRESS__)
  // Every module loaded by now: the GL driver, and what SDL opened for the display (X11
  // client libraries, D-Bus), which it closes again when its video part shuts down.
  std::vector<std::string> modules;
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* out) {
        if (info->dlpi_name && info->dlpi_name[0] == '/')
          static_cast<std::vector<std::string>*>(out)->push_back(info->dlpi_name);
        return 0;
      },
      &modules);
  // Opening an already loaded module again with RTLD_NODELETE keeps it until exit.
  for (const std::string& module : modules) dlopen(module.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
#endif
}

}  // namespace barn
