// The platform's objects as this layer has them: made by a Create call,
// released with CFRelease. Also the allocator argument the Create calls take
// and the constant strings that name things.
#pragma once

// What every object made by a Create call is; CFRelease destroys it.
struct CFType {
    virtual ~CFType() = default;
};
using CFTypeRef = const CFType*;

// Only the default allocator exists.
using CFAllocatorRef = const void*;
inline constexpr CFAllocatorRef kCFAllocatorDefault = nullptr;

// A constant string, as notification names are.
using CFStringRef = const char*;

// A number object holding one 32-bit float.
struct CFNumber : CFType {
    explicit CFNumber(float v) : value(v) {}
    float floatValue() const { return value; }
    float value;
};
using CFNumberRef = const CFNumber*;

enum CFNumberType { kCFNumberFloatType = 1 };

// Makes a number from the float valuePtr points to. Returns null only when
// memory runs out.
CFNumberRef CFNumberCreate(CFAllocatorRef allocator, CFNumberType type, const void* valuePtr);

// Releases an object made by a Create call.
void CFRelease(CFTypeRef object);
