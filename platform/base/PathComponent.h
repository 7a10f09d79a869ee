// Path helpers that work on the bytes of a path, whatever their encoding.
#pragma once

#include <string>

// The last component of path: trailing slashes are ignored ("dir/" gives
// "dir"), a path of slashes only gives "/", a name without a slash is returned
// unchanged.
std::string lastPathComponent(const std::string& path);
