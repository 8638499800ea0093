#pragma once
// The Beam command: the installed suite with the connection database, packed
// by the packer into a self-installing image "Velmora.exe" in My Documents
// and handed to the infrared sender. The image is the packer program's
// bytes, then the archive "\ZipFile.gz", then the archive's length as a
// 32-bit little-endian number. Runs synchronously on the UI thread, waiting
// for the packer and the sender without a time limit.

#include "platform/ui/WindowTypes.h"

// The whole command for the view `view` (repainted after the first question).
void RunBeam(HWND view);
