// A file as the system finds it at its path: which file it is and how it
// stood when it was read. A measurement kept from an earlier run holds for
// the file at its path only while all of it is the same.
#pragma once

#include <cstdint>

struct DiskIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;                // bytes
    std::int64_t modifiedSeconds = 0;      // since 1970-01-01 UTC
    std::int64_t modifiedNanoseconds = 0;  // within that second

    bool operator==(const DiskIdentity&) const = default;
};
