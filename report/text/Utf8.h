// Text from outside (file names, tags) as valid UTF-8.
#pragma once

#include <string>

// U+FFFD, which stands for what cannot be shown.
inline constexpr char kReplacementCharacter[] = "\uFFFD";

// bytes as valid UTF-8: every byte that does not belong to a well-formed
// sequence (a stray continuation, an overlong form, a surrogate, a code
// point above U+10FFFF, a sequence cut short) becomes U+FFFD.
std::string ValidUtf8(const std::string& bytes);
