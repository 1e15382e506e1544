// Where a run started by the desktop entry lists its pictures: a menu starts the viewer in the
// home folder, which seldom holds GIF files, so without picture names it lists the pictures folder.
#pragma once
#include <string>
#include <vector>

// True when the folder holds a file whose name ends in .gif, in any case.
bool FolderHasGif(const std::string& folder);
// For a run started by the desktop entry (--desktop) with no program arguments, in a current
// folder without a GIF file: the pictures folder (XDG_PICTURES_DIR, else ~/Pictures) to change
// into; empty when the run stays where it is.
std::string DesktopStartFolder(const std::vector<std::string>& programArgs);
