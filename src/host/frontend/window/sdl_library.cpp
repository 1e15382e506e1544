// Run-time loading of SDL2 through its shared-object name, the one its runtime package installs.
#include "host/frontend/window/sdl_library.h"

#include <dlfcn.h>

// Opens the SDL2 shared library, looks up each function in the VIEWER_SDL_FUNCTIONS list and
// publishes the handle and pointers together in Sdl.
SdlLibraryRecord Sdl;

constexpr const char* SdlSoname = "libSDL2-2.0.so.0";

bool SdlLoad(std::string& reason) {
  if (Sdl.Handle) return true;
  void* handle = dlopen(SdlSoname, RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* loader = dlerror();
    reason = loader ? loader : std::string(SdlSoname) + " could not be loaded";
    return false;
  }
  SdlLibraryRecord loaded;
  loaded.Handle = handle;
  bool complete = true;
// For Init this looks up "SDL_Init" and stores it in loaded.Init. Only the first missing name sets
// reason, since complete is false afterwards.
#define VIEWER_SDL_FIND(name)                                                         \
  loaded.name = reinterpret_cast<decltype(loaded.name)>(dlsym(handle, "SDL_" #name)); \
  if (!loaded.name && complete) {                                                     \
    const char* loader = dlerror();                                                   \
    reason = loader ? loader : std::string(SdlSoname) + " has no SDL_" #name;         \
    complete = false;                                                                 \
  }
  VIEWER_SDL_FUNCTIONS(VIEWER_SDL_FIND)
#undef VIEWER_SDL_FIND
  if (!complete) {
    dlclose(handle);
    return false;
  }
  // Reached only with every pointer found, so a failed load leaves Sdl.Handle null and a later
  // call tries again.
  Sdl = loaded;
  return true;
}
