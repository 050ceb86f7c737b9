// per_thread: room a thread keeps from call to call (a list whose storage is reused, a cache of the last
// few answers), made on the thread's first use and never destroyed.
//
// NOTE: an object kept per thread with a destructor (`thread_local std::vector<...>`) is what the
// Windows runtime of the cross-built program cannot be trusted with: as a thread ends, it has been seen
// to destroy such an object after freeing its storage, and the process dies in the destructor. The
// simulation's code, which threads that end may run (the tests' worker threads; any tool's), keeps its
// room through `per_thread::kept` instead: posing (anim, rig) and the world's step. A thread leaves that
// room behind when it ends: what it grew to, some kilobytes. (A `thread_local` of a type with nothing
// to destroy, a number or a pointer, is safe as it is.)
#pragma once

namespace per_thread {

// This thread's T for `Tag` (a type that names the place, so that two places keeping the same type
// keep one each: a name used nowhere else in the file, as `struct Tag` written in the call refers to
// any type of that name already in scope), value-initialised on the thread's first call.
template <class Tag, class T>
T& kept() {
    thread_local T* room = nullptr;  // a pointer: nothing for the runtime to destroy
    if (room == nullptr) room = new T();
    return *room;
}

}  // namespace per_thread
