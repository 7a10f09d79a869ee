#include "base/CFTypes.h"

#include <cstring>
#include <new>

CFNumberRef CFNumberCreate(CFAllocatorRef, CFNumberType, const void* valuePtr)
{
    float value;
    std::memcpy(&value, valuePtr, sizeof value);
    return new (std::nothrow) CFNumber(value);
}

void CFRelease(CFTypeRef object)
{
    delete object;
}
