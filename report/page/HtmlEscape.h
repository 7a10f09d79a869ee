// Text from outside (file names) made safe for the page.
#pragma once

#include <string>

// text for HTML content and quoted attribute values: valid UTF-8, with
// & < > " ' as character references and the C0 controls other than tab and
// newline, and DEL, as U+FFFD.
std::string EscapeHtml(const std::string& text);
