/*
 * Turns a series of numbers into bytes for a database column and back. Energies keep all 8 bytes
 * of a double, peaks are narrowed to 4-byte floats; both go through one pair of templates.
 */
#include "store/SeriesBlob.h"

#include <cstdint>
#include <cstring>

namespace {

// Shifts on the bit pattern fix the byte order, whatever the machine's own: 1.0 as a float is
// 0x3F800000, stored as 00 00 80 3F.
template <typename Bits, typename Number>
std::string Encode(const std::vector<double>& values)
{
    std::string blob(values.size() * sizeof(Bits), '\0');
    for (std::size_t i = 0; i < values.size(); ++i) {
        const Number number = static_cast<Number>(values[i]);
        Bits bits;
        std::memcpy(&bits, &number, sizeof bits);
        for (std::size_t byte = 0; byte < sizeof bits; ++byte) {
            blob[i * sizeof bits + byte] = static_cast<char>(bits >> (8 * byte) & 0xFF);
        }
    }
    return blob;
}

template <typename Bits, typename Number>
bool Decode(const std::string& blob, std::vector<double>* values)
{
    // Bytes left over mean a cut blob; *values is then untouched. An empty blob is an empty
    // series.
    if (blob.size() % sizeof(Bits) != 0) {
        return false;
    }
    values->resize(blob.size() / sizeof(Bits));
    for (std::size_t i = 0; i < values->size(); ++i) {
        Bits bits = 0;
        for (std::size_t byte = 0; byte < sizeof bits; ++byte) {
            bits |= static_cast<Bits>(static_cast<unsigned char>(blob[i * sizeof bits + byte])) << (8 * byte);
        }
        Number number;
        std::memcpy(&number, &bits, sizeof number);
        (*values)[i] = static_cast<double>(number);
    }
    return true;
}

// The copies between number and bits need equal sizes.
static_assert(sizeof(double) == sizeof(std::uint64_t) && sizeof(float) == sizeof(std::uint32_t));

}  // namespace

std::string EnergiesBlob(const std::vector<double>& energies)
{
    return Encode<std::uint64_t, double>(energies);
}

bool EnergiesFromBlob(const std::string& blob, std::vector<double>* energies)
{
    return Decode<std::uint64_t, double>(blob, energies);
}

std::string PeaksBlob(const std::vector<double>& peaks)
{
    return Encode<std::uint32_t, float>(peaks);
}

bool PeaksFromBlob(const std::string& blob, std::vector<double>* peaks)
{
    return Decode<std::uint32_t, float>(blob, peaks);
}
