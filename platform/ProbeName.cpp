#include "ProbeName.h"

#include <algorithm>
#include <cctype>

std::string ProbeName(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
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
