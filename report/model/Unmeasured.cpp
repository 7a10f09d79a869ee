#include "model/Unmeasured.h"

std::string UnmeasuredReason(Unmeasured unmeasured, std::int32_t status, const std::string& problem)
{
    switch (unmeasured) {
    case Unmeasured::None: return "";
    case Unmeasured::NoSuchFile: return "no such file";
    case Unmeasured::Unreadable: return "cannot be read";
    case Unmeasured::Directory: return "a directory";
    case Unmeasured::NotAudio: return "not audio";
    case Unmeasured::Damaged: return "damaged data";
    case Unmeasured::LayoutChanges: return "a layout that changes";
    case Unmeasured::RateNotMeasurable: return "a sample rate that cannot be measured";
    case Unmeasured::TooManyChannels: return "more channels than can be measured";
    case Unmeasured::Request: return problem;
    case Unmeasured::Failed: break;
    }
    return "could not be measured (status " + std::to_string(status) + ")";
}
