// Run-time loading of libpng through its shared-object name, the one its runtime package installs.
#include "host/output/png/png_library.h"

#include <dlfcn.h>

PngLibraryRecord Png;

constexpr const char* PngSoname = "libpng16.so.16";

// The loader's reason for the last failure; it has one after every failed dlopen or dlsym.
static std::string LoaderError() {
  const char* text = dlerror();
  return text ? text : std::string(PngSoname) + " could not be loaded";
}

bool PngLoad() {
  if (Png.Handle) return true;
  void* handle = dlopen(PngSoname, RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    Png.Failure = LoaderError();
    return false;
  }
  PngLibraryRecord loaded;
  loaded.Handle = handle;
  bool complete = true;
#define VIEWER_PNG_FIND(name)                                                         \
  loaded.name = reinterpret_cast<decltype(loaded.name)>(dlsym(handle, "png_" #name)); \
  if (!loaded.name && complete) {                                                     \
    Png.Failure = LoaderError();                                                      \
    complete = false;                                                                 \
  }
  VIEWER_PNG_FUNCTIONS(VIEWER_PNG_FIND)
#undef VIEWER_PNG_FIND
  if (!complete) {
    dlclose(handle);
    return false;
  }
  Png = loaded;
  return true;
}
