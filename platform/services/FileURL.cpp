#include "services/FileURL.h"

#include "base/OutOfMemory.h"

CFURLRef CFURLCreateWithFileSystemPath(CFAllocatorRef, const std::string& filePath, CFURLPathStyle, bool)
{
    return OutOfMemoryAs<CFURLRef>(nullptr, [&] { return new FileURL(filePath); });
}
