#pragma once
// Loading what a program's first frame needs before it draws it: the drawing
// libraries and the face of the device's system font (Tahoma), which its
// windows' first texts are measured in.
// Both loads are guarded for threads (drawingLibraries(), the font faces'
// table), so a program may run this beside its UI thread while that thread
// makes its windows: the first drawing call then finds them loaded, or waits
// for the load under way, and nothing is loaded twice.

namespace plat::gdi {

// Any thread.
void warmUpDrawing();

}  // namespace plat::gdi
