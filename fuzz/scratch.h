// The scratch folder of one fuzzing process (in /dev/shm when there is one, so the picture of a
// run is written to memory) and the picture file each run reads from it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// The folder, made on first use and removed with its file when the process ends.
const std::string& ScratchDir();
// Writes the bytes as the scratch folder's PIC.GIF; false when that fails.
bool WriteScratchPicture(const uint8_t* data, size_t size);
