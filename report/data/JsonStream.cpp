/*
 * Writes a JSON object piece by piece, keeping only two flags that tell whether a comma is due.
 * Elements belong between beginArray and endArray, and end() comes last; neither order is checked.
 */
#include "data/JsonStream.h"

namespace {

using nlohmann::json;

// value as dump(2) writes it at a depth of indent spaces.
std::string Indented(const json& value, const std::string& indent)
{
    // Bytes that are not UTF-8 are replaced, where the default would throw halfway through the
    // output.
    const std::string text = value.dump(2, ' ', false, json::error_handler_t::replace);
    std::string shifted;
    shifted.reserve(text.size());
    for (const char c : text) {
        shifted += c;
        // Line breaks inside strings are escaped by dump, so those found here are layout only.
        if (c == '\n') {
            shifted += indent;
        }
    }
    return shifted;
}

}  // namespace

JsonObjectStream::JsonObjectStream(std::ostream& out) : out_(out)
{
    out_ << '{';
}

void JsonObjectStream::name(const std::string& name)
{
    out_ << (first_ ? "\n  " : ",\n  ") << json(name).dump() << ": ";
    first_ = false;
}

void JsonObjectStream::member(const std::string& name, const nlohmann::json& value)
{
    this->name(name);
    out_ << Indented(value, "  ");
}

void JsonObjectStream::beginArray(const std::string& name)
{
    this->name(name);
    out_ << '[';
    firstElement_ = true;
}

void JsonObjectStream::element(const nlohmann::json& value)
{
    out_ << (firstElement_ ? "\n    " : ",\n    ") << Indented(value, "    ");
    firstElement_ = false;
}

void JsonObjectStream::endArray()
{
    // An array without elements closes at once, as [].
    out_ << (firstElement_ ? "]" : "\n  ]");
}

void JsonObjectStream::end()
{
    out_ << (first_ ? "}\n" : "\n}\n");
}
