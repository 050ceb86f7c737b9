// device: the window's place on the desktop, kept per machine in the position file apart from the save
// file. So far this holds where that file lives; the position record, its file format and the guard
// that puts a placement on probation join this module later.
#pragma once

#include <string>

namespace device {

// The position file: "<LOCALAPPDATA>/tavvik/position.nota", else "<APPDATA>/tavvik/position.nota", else
// the relative "tavvik/position.nota" (with the system's separator). Only variables that are set, not
// empty and valid Unicode count.
std::string position_path();

}  // namespace device
