#pragma once
// Loading what a program's first frame needs before it draws it: the drawing
// libraries and the device's system font (systemFont()), which every drawing
// context starts with and its windows' first texts are measured in.
// Both are made once per process, guarded for threads, so a program may run
// this beside its UI thread while that thread makes its windows: the first
// drawing call then finds them made, or waits for the making under way, and
// nothing is made twice.

namespace plat::gdi {

// Any thread.
void warmUpDrawing();

}  // namespace plat::gdi
