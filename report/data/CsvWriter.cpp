/*
 * Builds CSV text in memory, one field per call, in the single string contents_. Every field
 * method first calls separate(), which puts a separator before each field but the row's first, so
 * an absent value still leaves its empty column. endRow() must close a row before the next one
 * begins.
 */
#include "data/CsvWriter.h"

#include "text/Words.h"

CsvWriter::CsvWriter(bool decimalComma)
    : separator_(decimalComma ? ';' : ','), decimal_(decimalComma ? ',' : '.')
{
}

void CsvWriter::put(const std::string& number)
{
    for (const char c : number) {
        contents_ += c == '.' ? decimal_ : c;
    }
}

void CsvWriter::separate()
{
    if (rowStarted_) {
        contents_ += separator_;
    }
    // Set even for a first field left empty, so that the next still gets its separator.
    rowStarted_ = true;
}

void CsvWriter::text(const std::string& value)
{
    separate();
    // The zero ends the list for find_first_of, which reads a C string.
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
    if (value) {
        put(Fixed(*value, decimals));
    }
}

void CsvWriter::shortest(std::optional<double> value)
{
    separate();
    if (value) {
        // Limit writes a whole number with its tenth, as every other level:
        // "-23.0".
        put(AsciiMinus(Limit(*value)));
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
