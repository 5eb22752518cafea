/*
 * Takes one reference on SDL's video subsystem and gives it back only if taking it succeeded.
 */
#include "platform/window/DisplayConnection.h"

#include <SDL2/SDL.h>

namespace barn {

DisplayConnection::DisplayConnection() : connected_(SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {}

DisplayConnection::~DisplayConnection() {
  if (connected_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace barn
