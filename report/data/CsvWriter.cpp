#include "data/CsvWriter.h"

#include <algorithm>
#include <array>
#include <charconv>

CsvWriter::CsvWriter(bool decimalComma)
    : separator_(decimalComma ? ';' : ','), decimal_(decimalComma ? ',' : '.')
{
}

void CsvWriter::separate()
{
    if (rowStarted_) {
        contents_ += separator_;
    }
    rowStarted_ = true;
}

void CsvWriter::text(const std::string& value)
{
    separate();
    const char special[] = {separator_, '"', '\r', '\n', '\0'};
    const bool quoted = value.find_first_of(special) != std::string::npos ||
                        (!value.empty() && (value.front() == ' ' || value.back() == ' '));
    if (!quoted) {
        contents_ += value;
        return;
    }
    contents_ += '"';
    for (const char c : value) {
        contents_ += c;
        if (c == '"') {
            contents_ += '"';
        }
    }
    contents_ += '"';
}

void CsvWriter::number(std::optional<double> value, int decimals)
{
    separate();
    if (!value) {
        return;
    }
    // to_chars never consults the locale.
    std::array<char, 64> digits;
    const auto [end, error] = std::to_chars(digits.data(), digits.data() + digits.size(), *value,
                                            std::chars_format::fixed, decimals);
    if (error == std::errc()) {
        std::replace(digits.data(), end, '.', decimal_);
        contents_.append(digits.data(), end);
    }
}

void CsvWriter::shortest(std::optional<double> value)
{
    separate();
    if (!value) {
        return;
    }
    std::array<char, 400> digits;  // room for any double in fixed notation
    const auto [end, error] =
        std::to_chars(digits.data(), digits.data() + digits.size(), *value + 0.0, std::chars_format::fixed);
    if (error == std::errc()) {
        // A whole number with its tenth, as every other level: "-23.0".
        const bool whole = std::find(digits.data(), end, '.') == end;
        std::replace(digits.data(), end, '.', decimal_);
        contents_.append(digits.data(), end);
        if (whole) {
            contents_ += decimal_;
            contents_ += '0';
        }
    }
}

void CsvWriter::flag(std::optional<bool> value)
{
    separate();
    if (value) {
        contents_ += *value ? "true" : "false";
    }
}

void CsvWriter::endRow()
{
    contents_ += "\r\n";
    rowStarted_ = false;
}
