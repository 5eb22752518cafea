#include "app/Application.h"

#include <cstdio>

namespace barn {

int runApplication(int argc, char** argv) {
  (void)argc;
  (void)argv;
  std::fprintf(stderr, "barnslide: not yet runnable\n");
  return 1;
}

}  // namespace barn
