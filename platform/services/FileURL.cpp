#include "services/FileURL.h"

#include <new>

CFURLRef CFURLCreateWithFileSystemPath(CFAllocatorRef, const std::string& filePath, CFURLPathStyle, bool)
{
    try {
        return new FileURL(filePath);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
