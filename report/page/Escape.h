// Text from outside (file names) made safe for the report.
#pragma once

#include <string>

// bytes as valid UTF-8: every byte that does not belong to a well-formed
// sequence (a stray continuation, an overlong form, a surrogate, a code
// point above U+10FFFF, a sequence cut short) becomes U+FFFD.
std::string ValidUtf8(const std::string& bytes);

// text for HTML content and quoted attribute values: valid UTF-8, with
// & < > " ' as character references and the C0 controls other than tab and
// newline, and DEL, as U+FFFD.
std::string EscapeHtml(const std::string& text);
