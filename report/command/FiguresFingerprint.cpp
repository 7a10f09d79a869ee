#include "command/FiguresFingerprint.h"

std::string FiguresFingerprint(const Options&)
{
    return "";
}
