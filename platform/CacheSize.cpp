#include "CacheSize.h"

#include <cstdio>
#include <cstdlib>

#include <fcntl.h>
#include <unistd.h>

namespace {

// The first line of a file of /sys into text (NUL-terminated), read without
// allocating; false where it cannot be read.
bool ReadLine(const char* path, char* text, std::size_t size)
{
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const ssize_t got = read(fd, text, size - 1);
    close(fd);
    if (got <= 0) {
        return false;
    }
    text[got] = '\0';
    for (ssize_t i = 0; i < got; ++i) {
        if (text[i] == '\n') {
            text[i] = '\0';
        }
    }
    return true;
}

// A size as /sys writes it: a count of bytes, or of KiB or MiB with K or M
// after it; 0 where it is none of these.
std::size_t ParseSize(const char* text)
{
    char* end = nullptr;
    const unsigned long long value = std::strtoull(text, &end, 10);
    if (end == text) {
        return 0;
    }
    switch (*end) {
    case '\0': return value;
    case 'K': return end[1] == '\0' ? value << 10 : 0;
    case 'M': return end[1] == '\0' ? value << 20 : 0;
    default: return 0;
    }
}

}  // namespace

std::size_t LastLevelCacheBytes()
{
    long highest = 0;
    std::size_t bytes = 0;
    for (int index = 0;; ++index) {
        char path[96];
        char level[32];
        char size[32];
        std::snprintf(path, sizeof path, "/sys/devices/system/cpu/cpu0/cache/index%d/level", index);
        if (!ReadLine(path, level, sizeof level)) {
            break;
        }
        std::snprintf(path, sizeof path, "/sys/devices/system/cpu/cpu0/cache/index%d/size", index);
        if (!ReadLine(path, size, sizeof size)) {
            break;
        }
        const long value = std::strtol(level, nullptr, 10);
        if (value > highest) {
            highest = value;
            bytes = ParseSize(size);
        }
    }
    if (bytes > 0) {
        return bytes;
    }
    const long stated = sysconf(_SC_LEVEL3_CACHE_SIZE);
    return stated > 0 ? static_cast<std::size_t>(stated) : 0;
}
