// The file picker: one run picks the new play list from the collection, or ends the program.
#pragma once

void RunPicker();
