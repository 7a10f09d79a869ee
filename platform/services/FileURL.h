// A file URL made from a path in the file system. The path is kept as the
// bytes it was given: no scheme, protocol or device name is ever read from it.
#pragma once

#include "base/CFTypes.h"

#include <string>
#include <utility>

struct FileURL : CFType {
    explicit FileURL(std::string p) : path(std::move(p)) {}
    std::string path;
};
using CFURLRef = const FileURL*;

enum CFURLPathStyle { kCFURLPOSIXPathStyle = 0 };

// Makes a URL for filePath. Returns null only when memory runs out.
// Release it with CFRelease.
CFURLRef CFURLCreateWithFileSystemPath(CFAllocatorRef allocator, const std::string& filePath,
                                       CFURLPathStyle pathStyle, bool isDirectory);
