/*
 * Makes float number objects on the heap and destroys them through the virtual destructor of their
 * base.
 */
#include "base/CFTypes.h"

#include "base/OutOfMemory.h"

#include <cstring>

CFNumberRef CFNumberCreate(CFAllocatorRef, CFNumberType, const void* valuePtr)
{
    // Copied bytewise, so valuePtr need not be aligned for a float.
    float value;
    std::memcpy(&value, valuePtr, sizeof value);
    return OutOfMemoryAs<CFNumberRef>(nullptr, [value] { return new CFNumber(value); });
}

void CFRelease(CFTypeRef object)
{
    delete object;
}
