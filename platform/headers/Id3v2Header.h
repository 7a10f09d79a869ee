// The header of an ID3v2 tag, as MP3 files joined end to end carry one at
// the start of each part.
#pragma once

#include <cstdint>
#include <span>

// The length in bytes of the ID3v2 tag whose header data begins with, header
// and footer included; 0 where it begins with none: "ID3", a version of 2 to
// 4, a revision, flags with none of the undefined ones set, and a size of
// four bytes of seven bits each.
std::int64_t Id3v2TagLength(std::span<const std::uint8_t> data);
