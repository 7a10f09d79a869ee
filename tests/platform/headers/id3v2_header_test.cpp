// The length an ID3v2 tag's header states, where the header is well formed.

#include "headers/Id3v2Header.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// One header and the length the parser must return for it; a length of 0 means the bytes are not
// accepted as a tag.
struct HeaderRow {
    const char* name;
    Bytes bytes;
    std::int64_t length;
};

TEST(Id3v2Header, LengthOfAWellFormedHeaderOnly)
{
    // The size is four bytes of 7 bits each, high byte first, and leaves out the 10-byte header: 1
    // and 0x7F give 128 + 127 = 255, and 10 more make 265. The footer flag, 0x10, adds another 10,
    // so a size of 5 gives 25.
    const HeaderRow rows[] = {
        {"version 4", {'I', 'D', '3', 4, 0, 0, 0, 0, 1, 0x7F}, 255 + 10},
        {"version 2", {'I', 'D', '3', 2, 0, 0, 0, 0, 0, 5}, 15},
        {"version 3, every size bit", {'I', 'D', '3', 3, 0, 0, 0x7F, 0x7F, 0x7F, 0x7F}, (1 << 28) - 1 + 10},
        {"a footer", {'I', 'D', '3', 4, 0, 0x10, 0, 0, 0, 5}, 25},
        {"version 1", {'I', 'D', '3', 1, 0, 0, 0, 0, 0, 5}, 0},
        {"version 5", {'I', 'D', '3', 5, 0, 0, 0, 0, 0, 5}, 0},
        {"revision 255", {'I', 'D', '3', 4, 0xFF, 0, 0, 0, 0, 5}, 0},
        {"the lowest undefined flag", {'I', 'D', '3', 4, 0, 0x01, 0, 0, 0, 5}, 0},
        {"the highest undefined flag", {'I', 'D', '3', 4, 0, 0x08, 0, 0, 0, 5}, 0},
        {"a size byte of 8 bits", {'I', 'D', '3', 4, 0, 0, 0, 0, 0, 0x80}, 0},
        {"cut short", {'I', 'D', '3', 4, 0, 0, 0, 0, 0}, 0},
        {"not ID3", {'I', 'D', '4', 4, 0, 0, 0, 0, 0, 5}, 0},
    };
    for (const HeaderRow& row : rows) {
        EXPECT_EQ(Id3v2TagLength(row.bytes), row.length) << row.name;
    }
}

}  // namespace
