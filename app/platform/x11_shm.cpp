// x11_shm: shared memory for X images (interface: x11_shm.hpp).
#include "app/platform/x11_shm.hpp"

#include <sys/ipc.h>
#include <sys/shm.h>

namespace x11_shm {

namespace {

// Whether a request failed while `note_error` was the error handler.
bool request_failed = false;
// Xlib's default handler ends the process on an error; this one only records it, so a refused
// attach can be answered with false.
int note_error(Display*, XErrorEvent*) {
    request_failed = true;
    return 0;
}

}  // namespace

bool attach(Display* d, XShmSegmentInfo& info, XImage* image, std::size_t bytes) {
    info.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (info.shmid < 0) return false;
    void* at = shmat(info.shmid, nullptr, 0);
    if (at == reinterpret_cast<void*>(-1)) {
        shmctl(info.shmid, IPC_RMID, nullptr);
        return false;
    }
    info.shmaddr = image->data = static_cast<char*>(at);
    info.readOnly = False;
    request_failed = false;
    XErrorHandler previous = XSetErrorHandler(note_error);
    XShmAttach(d, &info);
    // XShmAttach merely queues its request. The round trip makes a refusal arrive while note_error
    // is still installed, and lets the server attach by id before the segment is marked for
    // removal.
    XSync(d, False);
    XSetErrorHandler(previous);
    shmctl(info.shmid, IPC_RMID, nullptr);
    if (request_failed) {
        shmdt(info.shmaddr);
        image->data = nullptr;
        info = {};
        return false;
    }
    return true;
}

void detach(Display* d, XShmSegmentInfo& info) {
    XShmDetach(d, &info);
    // Waits until the server has handled the puts queued earlier, which still read from this
    // memory.
    XSync(d, False);
    shmdt(info.shmaddr);
    info = {};
}

}  // namespace x11_shm
