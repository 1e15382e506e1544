// Screen captures the user asks for in the window (PrtSc): where they go and what they are named.
// A capture never replaces a file: the name is claimed by creating it, with -2, -3, ... added
// until a free one is found.
#pragma once
#include <ctime>
#include <string>

#include "pc/screen.h"

// The user's pictures folder: XDG_PICTURES_DIR as user-dirs.dirs (in configHome, or in
// home/.config when configHome is empty) names it, else home/Pictures, else the current folder
// ("."); a named folder that does not exist is passed over.
std::string PicturesFolder(const std::string& home, const std::string& configHome);
// The folder captures go into: the snapshot folder when one was given, else the pictures folder
// of the user the environment names (HOME, XDG_CONFIG_HOME).
std::string CaptureFolder(const std::string& snapshotDir);

enum class CaptureResult { Ok, Failed };   // Failed: errno says why

// Creates folder/viewer-YYYYMMDD-HHMMSS.png (local time of when), or the first free name with
// -2, -3, ... before .png, and gives its name; the file is left empty for the image.
CaptureResult ClaimCaptureName(const std::string& folder, std::time_t when, std::string& name);
// Saves the screen (indexed) or the image (RGB) as a new PNG in folder; the name it got.
CaptureResult SaveCapture(const std::string& folder, const IndexedScreen& screen, std::string& name);
CaptureResult SaveCapture(const std::string& folder, const ScreenImage& image, std::string& name);
