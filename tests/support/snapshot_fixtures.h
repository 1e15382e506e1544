// Files under snapshot names as an earlier run or a person left them: PNG starts with or without
// a text chunk, and text screens.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

// The start of a PNG with a text chunk of text (none when empty) before or after its image data;
// the check sums are not filled in, as nothing that reads these looks at them.
std::string PngWithText(std::string_view text, bool afterImage = false);
// An old snapshot: a PNG with the snapshot's mark.
std::string OldSnapshotPng();
// A text screen's rows as a snapshot writes them.
std::string TextScreen(size_t columns, size_t rows);
