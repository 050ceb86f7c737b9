// watch: whether anything may have changed in a few folder trees since the last look, so that what was
// read from them need not be read again while nothing did. A tree is a folder with the folders in it
// down to a given depth: the names of their entries and the contents of the files among them.
// Every folder of the trees is watched on its own (Linux: an inotify watch; Windows: a change
// notification), each before what is in it is listed, and all are made anew after each change, so that
// new folders are watched too.
// The watches follow folders, not paths: what each top folder's path names (links followed) is asked
// again at every look, and a top that comes, goes or names another folder (a link pointed elsewhere, a
// folder above it renamed and another put in its place) is a change too. Where the system cannot
// tell, every look says "changed", and whoever reads then reads every time, as without a watch: no watch
// could be made, a tree holds a link below its top (symbolic link, junction: what happens at its target
// goes unseen), or the system dropped events.
// NOTE: under Wine a Unix link to a file shows as the file itself, so a change at its target goes unseen.
#pragma once

#include <filesystem>
#include <memory>
#include <span>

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

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace watch
