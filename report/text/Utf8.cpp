/*
 * Copies well-formed UTF-8 through unchanged and replaces what is not, in one pass from left to
 * right. SequenceLength judges the bytes at one position, and ValidUtf8 moves on by the length it
 * gives, or by a single byte when it gives 0.
 */
#include "text/Utf8.h"

#include <cstddef>
#include <cstdint>

namespace {

// The length of the well-formed UTF-8 sequence at bytes[i], or 0.
std::size_t SequenceLength(const std::string& bytes, std::size_t i)
{
    // Plain char may be signed, and a byte such as 0xC3 would then compare as negative.
    const auto at = [&](std::size_t k) { return static_cast<std::uint8_t>(bytes[k]); };
    const std::uint8_t lead = at(i);
    if (lead < 0x80) {
        return 1;
    }
    std::size_t length;
    std::uint8_t low = 0x80;   // the bounds of the second byte, which rule out
    std::uint8_t high = 0xBF;  // overlong forms, surrogates and > U+10FFFF
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        // ED 9F BF is U+D7FF, the last code point before the surrogates; ED A0 80 would be U+D800.
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    // The length is tested first, so the second byte is not read past the end.
    if (i + length > bytes.size() || at(i + 1) < low || at(i + 1) > high) {
        return 0;
    }
    for (std::size_t k = 2; k < length; ++k) {
        if (at(i + k) < 0x80 || at(i + k) > 0xBF) {
            return 0;
        }
    }
    return length;
}

}  // namespace

std::string ValidUtf8(const std::string& bytes)
{
    std::string text;
    text.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        if (const std::size_t length = SequenceLength(bytes, i)) {
            text.append(bytes, i, length);
            i += length;
        } else {
            text += kReplacementCharacter;
            // One byte only, so that a good character after a bad lead is kept: C3 41 becomes
            // U+FFFD and "A".
            ++i;
        }
    }
    return text;
}
