// Rows of comma-separated values as RFC 4180 has them: a field holding the
// separator, a quote, a line break or a space at either end in double
// quotes, its quotes doubled; lines ended by CR LF. Numbers are written with
// a dot whatever the locale, or, with a decimal comma, with a comma and
// fields separated by semicolons, as spreadsheets in such locales read.
#pragma once

#include <optional>
#include <string>

class CsvWriter {
public:
    explicit CsvWriter(bool decimalComma = false);

    void text(const std::string& value);
    // Fixed with the decimals given; an empty field for none.
    void number(std::optional<double> value, int decimals);
    // The fewest digits that read back as value (a limit the user gave),
    // with a tenth at least; an empty field for none.
    void shortest(std::optional<double> value);
    // "true" or "false"; an empty field for none.
    void flag(std::optional<bool> value);
    void endRow();

    const std::string& contents() const { return contents_; }

private:
    void separate();
    // A number as Words writes it, its point the decimal character.
    void put(const std::string& number);

    char separator_;
    char decimal_;
    std::string contents_;
    bool rowStarted_ = false;
};
