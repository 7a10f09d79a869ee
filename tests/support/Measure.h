// Runs the engine on a file and keeps everything it returned.
#pragma once

#include "engine/ExtAudioProcessor.h"

#include <filesystem>

namespace fixtures {

struct Reading {
    // Outputs start at a value the engine never writes, so that a failure can
    // be seen to leave them untouched.
    static constexpr double kUntouched = 12345.0;

    AudioStatus status = 0;
    double il = kUntouched;
    double lra = kUntouched;
    float tp = static_cast<float>(kUntouched);

    bool untouched() const
    {
        return il == kUntouched && lra == kUntouched && tp == static_cast<float>(kUntouched);
    }
};

inline Reading Measure(const std::filesystem::path& path)
{
    Reading reading;
    reading.status = ExtAudioReader(path.string(), &reading.il, &reading.lra, &reading.tp);
    return reading;
}

}  // namespace fixtures
