// A file URL made from a path in the file system. The path is kept as the
// bytes it was given: no scheme, protocol or device name is ever read from it.
#pragma once

#include <string>

struct FileURL {
    std::string path;
};
using CFURLRef = const FileURL*;

using CFAllocatorRef = const void*;
// A string of the system: UTF-8 text, owned by whoever hands it out.
using CFStringRef = const char*;
inline constexpr CFAllocatorRef kCFAllocatorDefault = nullptr;

enum CFURLPathStyle { kCFURLPOSIXPathStyle = 0 };

// Makes a URL for filePath. Returns null only when memory runs out.
// Release it with CFRelease.
CFURLRef CFURLCreateWithFileSystemPath(CFAllocatorRef allocator, const std::string& filePath,
                                       CFURLPathStyle pathStyle, bool isDirectory);

// Releases a URL made by CFURLCreateWithFileSystemPath.
void CFRelease(CFURLRef url);
