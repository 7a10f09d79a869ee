/*
 * Makes the text valid UTF-8, then escapes it byte by byte. Bytes above 0x7F pass unchanged,
 * keeping multibyte characters whole; the unsigned cast stops them from testing as negative, and
 * so as controls.
 */
#include "page/HtmlEscape.h"

#include "text/Utf8.h"

std::string EscapeHtml(const std::string& text)
{
    std::string escaped;
    for (const char c : ValidUtf8(text)) {
        switch (c) {
        case '&': escaped += "&amp;"; break;
        case '<': escaped += "&lt;"; break;
        case '>': escaped += "&gt;"; break;
        case '"': escaped += "&quot;"; break;
        case '\'': escaped += "&#39;"; break;
        case '\t':
        case '\n': escaped += c; break;
        default:
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
                escaped += kReplacementCharacter;
            } else {
                escaped += c;
            }
        }
    }
    return escaped;
}
