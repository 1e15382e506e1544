// The window's icon: the installed SVG's picture, drawn at build time (RGBA, rows top to bottom).
#pragma once

struct WindowIconImage {
  int Width, Height;
  const unsigned char* Rgba;
};

extern const WindowIconImage WindowIcon64;
