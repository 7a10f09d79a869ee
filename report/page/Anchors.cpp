/*
 * Turns an index counted from 0 into an id from 1.
 */
#include "page/Anchors.h"

std::string FileAnchor(std::size_t index)
{
    return "file-" + std::to_string(index + 1);
}

std::string SetAnchor(std::size_t index)
{
    return "set-" + std::to_string(index + 1);
}
