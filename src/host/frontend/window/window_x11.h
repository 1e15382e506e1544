// What the window needs of X itself, beside SDL: the connection's descriptor to sleep on, the end
// of the connection noticed instead of exiting (the server gone, the window killed), and the window
// unmapped at once. Xlib is not linked: its functions are found in the copy SDL loaded.
#pragma once
#include "host/frontend/live/window_layout.h"

// Looks up the window's X connection (none on other video drivers) and puts in the handlers that
// turn a lost connection into HostWindow.DisplayLost and the window destroyed by another client
// into HostWindow.WindowGone; false when the window is not on X.
bool WindowX11Attach();
// The window's inside on the screen, as X has it; false when the window is not on X.
bool WindowX11Position(int& x, int& y);
// Moves the window so that its inside is at (x, y) under a frame of the given size (which a window
// manager places at the point asked for); false when the window is not on X.
bool WindowX11Move(int x, int y, int frameLeft, int frameTop);
// The frame the window manager has put (or will put) around the window; false when none is known.
bool WindowX11Frame(WindowBorders& borders);
// Under a window manager, asks it for the frame it will put around the window before the window is
// shown, and waits a moment for the answer: a window placed with it fits from its first frame.
void WindowX11RequestFrame();
// True when a window manager runs on the window's display (it announces itself on the root window).
bool WindowX11Managed();
// True while the window is on the screen (mapped and not iconified); false when it is not, or
// when the window is not on X.
bool WindowX11Viewable();
// Waits until X has answered every request so far, so that the errors they raise come to the
// handlers here: SDL puts Xlib's default handler back before it closes the display, and that one
// ends the process on the BadWindow of destroying a window that is gone.
void WindowX11Sync();
// Unmaps the window without asking the window manager anything (a full-screen window ends at once).
void WindowX11Unmap();
