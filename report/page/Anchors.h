// The ids of the page's sections, which its tables and lists link to.
#pragma once

#include <cstddef>
#include <string>

// "file-1" for the file at index 0, in argument order.
std::string FileAnchor(std::size_t index);
// "set-1" for the set at index 0.
std::string SetAnchor(std::size_t index);
