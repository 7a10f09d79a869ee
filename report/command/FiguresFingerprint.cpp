#include "command/FiguresFingerprint.h"

std::string FiguresFingerprint(const Options& options)
{
    std::string text;
    const auto add = [&text](const std::string& part) { text += (text.empty() ? "" : " ") + part; };
    if (options.dualMono) {
        add("dual-mono");
    }
    return text;
}
