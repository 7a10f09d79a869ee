// A file's series as the store keeps them: IEEE 754 numbers in little-endian
// order whatever the machine, so that a store written on one machine reads
// the same on another.
#pragma once

#include <string>
#include <vector>

// The energies of the steps, each a double as measured.
std::string EnergiesBlob(const std::vector<double>& energies);
// false when blob is not a whole number of them.
bool EnergiesFromBlob(const std::string& blob, std::vector<double>* energies);

// The true peaks of the steps, each a float rounded to a tenth as measured
// (a wider one would lose its last digits).
std::string PeaksBlob(const std::vector<double>& peaks);
bool PeaksFromBlob(const std::string& blob, std::vector<double>* peaks);
