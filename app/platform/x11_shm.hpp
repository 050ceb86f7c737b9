// x11_shm: an image's pixels in memory shared with the X server, for the arena's window and the
// editor's alike. The server then reads a put straight from that memory instead of from the socket;
// a display on another machine refuses it, and the caller falls back on plain puts.
#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

#include <cstddef>

namespace x11_shm {

// Makes a shared segment of `bytes` for `image` (whose data it becomes) and attaches it to the server;
// the segment is marked to go once both sides let go of it, whatever happens to this process. Gives
// whether the server took it; on a refusal nothing stays attached and the image's data is empty again.
bool attach(Display* d, XShmSegmentInfo& info, XImage* image, std::size_t bytes);

// Detaches an attached segment from the server (once it has taken every put) and from this process.
void detach(Display* d, XShmSegmentInfo& info);

}  // namespace x11_shm
