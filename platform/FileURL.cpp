#include "FileURL.h"

#include <new>

CFURLRef CFURLCreateWithFileSystemPath(CFAllocatorRef, const std::string& filePath, CFURLPathStyle,
                                       bool)
{
    return new (std::nothrow) FileURL(filePath);
}
