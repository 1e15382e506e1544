// SDL2 loaded at run time: a headless run never maps it, nor the display and sound libraries it
// brings in. The window front end calls SDL only through the table here.
#pragma once
#include <SDL.h>
#include <string>

// From SDL_syswm.h, which would bring Xlib's macros into every file of the window.
struct SDL_SysWMinfo;
extern "C" SDL_bool SDL_GetWindowWMInfo(SDL_Window* window, SDL_SysWMinfo* info);

// Every SDL function the window front end (and its tests) use, by name without the SDL_ prefix.
// clang-format off
#define VIEWER_SDL_FUNCTIONS(X) \
  X(Init)                         \
  X(Quit)                         \
  X(SetHint)                      \
  X(GetError)                     \
  X(GetCurrentVideoDriver)        \
  X(CreateWindow)                 \
  X(DestroyWindow)                \
  X(ShowWindow)                   \
  X(SetWindowTitle)               \
  X(SetWindowSize)                \
  X(GetWindowSize)                \
  X(SetWindowPosition)            \
  X(GetWindowPosition)            \
  X(GetWindowBordersSize)         \
  X(SetWindowFullscreen)          \
  X(GetWindowFlags)               \
  X(SetWindowBordered)            \
  X(GetWindowDisplayIndex)        \
  X(CreateRenderer)               \
  X(DestroyRenderer)              \
  X(GetRendererOutputSize)        \
  X(SetRenderDrawColor)           \
  X(RenderClear)                  \
  X(RenderCopy)                   \
  X(RenderPresent)                \
  X(RenderReadPixels)             \
  X(CreateTexture)                \
  X(DestroyTexture)               \
  X(UpdateTexture)                \
  X(SetTextureScaleMode)          \
  X(PollEvent)                    \
  X(WaitEventTimeout)             \
  X(PushEvent)                    \
  X(GetKeyFromScancode)           \
  X(StopTextInput)                \
  X(ShowCursor)                   \
  X(GetDisplayUsableBounds)       \
  X(GetDisplayBounds)             \
  X(GetDesktopDisplayMode)        \
  X(GetWindowWMInfo)              \
  X(ShowSimpleMessageBox)         \
  X(SetWindowIcon)                \
  X(CreateRGBSurfaceWithFormatFrom)\
  X(FreeSurface)
// clang-format on

struct SdlLibraryRecord {
  void* Handle = nullptr;   // from dlopen; null until SdlLoad succeeds
#define VIEWER_SDL_POINTER(name) decltype(&::SDL_##name) name = nullptr;
  VIEWER_SDL_FUNCTIONS(VIEWER_SDL_POINTER)
#undef VIEWER_SDL_POINTER
};
extern SdlLibraryRecord Sdl;

// Maps the SDL2 library and finds every function; false with the loader's reason when the
// library or one of its functions is not there. Loading twice keeps the first mapping.
bool SdlLoad(std::string& reason);
