// Path helpers that work on the bytes of a path, whatever their encoding:
// the one place where a path is split into its folder and its last
// component. Slashes that end a path are ignored ("dir/" is "dir"), and so
// are those that run together before its last component ("a//b").
#pragma once

#include <string>

// The last component of path: "a.wav" for "music/a.wav" and for "a.wav",
// "dir" for "dir/"; a path of slashes only gives "/", an empty one "".
std::string lastPathComponent(const std::string& path);

// What comes before that component, without the slashes that end it:
// "music" for "music/a.wav" and for "music/dir/", "/" for "/a.wav" and for
// "/", "" for a bare name ("a.wav", "dir/") and for "".
std::string deletingLastPathComponent(const std::string& path);
