/*
 * Builds the probe's name from a fixed stem and whatever follows the last dot, if usable:
 * take.tar.gz gives input.gz, while a name ending in a dot gives input.
 */
#include "decode/ProbeName.h"

#include "base/PathComponent.h"

#include <algorithm>
#include <cctype>

std::string ProbeName(const std::string& path)
{
    const std::string name = lastPathComponent(path);
    const auto dot = name.find_last_of('.');
    std::string probeName = "input";
    if (dot != std::string::npos && dot + 1 < name.size()) {
        const std::string extension = name.substr(dot + 1);
        if (std::all_of(extension.begin(), extension.end(),
                        [](unsigned char c) { return std::isalnum(c) != 0; })) {
            probeName += "." + extension;
        }
    }
    return probeName;
}
