// watch: whether anything may have changed in a few folder trees since the last look, so that what was
// read from them need not be read again while nothing did. A tree is a folder with the folders in it
// down to a given depth: the names of their entries and the contents of the files among them.
// Every folder of the trees is watched on its own (Linux: an inotify watch; Windows: a change
// notification), each before what is in it is listed, and all are made anew after each change, so that
// new folders are watched too.
// The watches follow folders, not paths: what each top folder's path names (links followed) matters
// too, and a top that comes, goes or names another folder (a link pointed elsewhere, a folder above it
// renamed and another put in its place) is a change. The folders on the way to each top are watched for
// that (Linux: for entries of the next name on the way; Windows: for folder names, after which what the
// tops name is asked again), so that a look asks nothing of the disk while no watch told of anything.
// Where a link stands on the way to a top (or is the top), a change at its target would go untold: then
// every look asks what the tops name, as before the watches on the way.
// Where the system cannot tell, every look says "changed", and whoever reads then reads every time, as
// without a watch: no watch could be made, a tree holds a link below its top (symbolic link, junction:
// what happens at its target goes unseen), or the system dropped events.
// A program that sleeps until something happens can sleep on the watches too (`wake_handles`), and ask
// whether what woke it matters (`pending`) before it looks.
// NOTE: under Wine a Unix link to a file shows as the file itself, so a change at its target goes unseen.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <vector>

namespace watch {

class Trees {
public:
    Trees();
    ~Trees();
    Trees(Trees&&) noexcept;
    Trees& operator=(Trees&&) noexcept;

    // Whether anything in the trees of `folders` (each with the folders in it down to `depth` levels)
    // may have changed since the last look at the same trees: true at the first look, when the folders
    // or the depth differ from the last look's, and whenever the system cannot tell. A change that
    // comes after a look that said true is seen by the next one.
    bool changed(std::span<const std::filesystem::path> folders, int depth);

    // Makes the next look say "changed" and make the watches anew (what was read is to be read again).
    void forget();
    // Whether the next look at the same trees would say "changed", without making the watches anew: what
    // the watches told since is taken (and kept for that look), what does not concern the trees (another
    // name made in a folder on the way to a top) dropped.
    bool pending();
    // Whether every change is told through `wake_handles`, so that a look is needed only once one of them
    // is ready: not before the first look, nor where a look says "changed" every time or asks the disk.
    bool told() const;
    // What a sleeper can wait on to wake when the watches tell of something: the inotify descriptor
    // (Linux), the notification handles (Windows); none before the first look. They change at every look
    // that says "changed".
    std::vector<std::intptr_t> wake_handles() const;
    // How many times the trees were asked of the disk (walked to make the watches, or their tops looked
    // up), since the start.
    std::uint64_t asked() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace watch
