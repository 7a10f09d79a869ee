#include "Measurement.h"

#include "ExtAudioProcessor.h"

#include <cerrno>

namespace {

Unmeasured UnmeasuredFor(AudioStatus status)
{
    switch (-status) {
    case ENOENT:
    case ENOTDIR: return Unmeasured::NoSuchFile;
    case EACCES:
    case EISDIR: return Unmeasured::Unreadable;
    default: return Unmeasured::Failed;
    }
}

}  // namespace

FileReport MeasureFile(const std::string& path, const ProgressSink&)
{
    FileReport file;
    file.path = path;
    double il;
    double lra;
    float maxTP;
    if (const AudioStatus status = ExtAudioReader(path, &il, &lra, &maxTP)) {
        file.status = status;
        file.unmeasured = UnmeasuredFor(status);
        return file;
    }
    file.integrated = il;
    file.range = lra;
    file.maxTruePeak = maxTP;
    return file;
}
