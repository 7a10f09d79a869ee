// The size of this processor's last-level cache, as the system states it.
#pragma once

#include <cstddef>

// The bytes of the cache of the highest level that /sys lists for the first
// processor (the level 3 cache the cores share, on most), else as the C
// library states it; 0 where neither says.
std::size_t LastLevelCacheBytes();
