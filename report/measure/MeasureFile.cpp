#include "measure/MeasureFile.h"

#include "base/OutOfMemory.h"
#include "engine/ProgrammeMeasurement.h"

#include <sys/stat.h>

#include <algorithm>
#include <limits>
#include <optional>
#include <utility>

namespace {

void TellProgress(float percent, void* sink)
{
    (*static_cast<ProgressSink*>(sink))(percent);
}

FileFormat FormatOf(const FileDescription& description)
{
    return {description.container,  description.codec,
            description.sampleRate, description.channels,
            description.layout,     static_cast<double>(description.framesRead) / description.sampleRate};
}

// The size and time of a regular file as it is before it is read.
void FindOnDisk(const std::string& path, FileReport* file)
{
    struct stat status {};
    if (::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode)) {
        file->bytes = static_cast<std::uint64_t>(status.st_size);
        file->modified = static_cast<std::int64_t>(status.st_mtim.tv_sec);
    }
}

FileReport Measured(const std::string& path, const ProgressSink& progress)
{
    FileReport file;
    file.path = path;
    FindOnDisk(path, &file);
    ProgrammeMeasurement measured;
    ProgressSink sink = progress;
    if (const AudioStatus status = MeasureProgramme(path, TellProgress, &sink, &measured)) {
        file.status = status;
        file.unmeasured = DescribeStatus(status).kind;
        return file;
    }
    file.format = FormatOf(measured.description);
    file.integrated = measured.integrated;
    file.range = measured.range;
    file.maxTruePeak = measured.maxTruePeak;
    file.rangeLow = measured.rangeLevels.low;
    file.rangeHigh = measured.rangeLevels.high;
    file.stepSeconds = measured.stepSeconds;
    file.maxTruePeakSeconds = static_cast<double>(measured.peaks.loudestStep()) * measured.stepSeconds;

    const LoudnessSeries& series = measured.series;
    file.steps.reserve(series.size());
    file.maxMomentary = -std::numeric_limits<double>::infinity();
    file.maxShortTerm = -std::numeric_limits<double>::infinity();
    file.energies.assign(series.energies(), series.energies() + series.size());
    for (std::size_t step = 0; step < series.size(); ++step) {
        const LoudnessStep values{series.momentary(step), series.shortTerm(step)};
        file.steps.push_back(values);
        const double end = static_cast<double>(step + 1) * file.stepSeconds;
        if (values.momentary > file.maxMomentary) {
            file.maxMomentary = values.momentary;
            file.maxMomentarySeconds = end;
        }
        if (values.shortTerm > file.maxShortTerm) {
            file.maxShortTerm = values.shortTerm;
            file.maxShortTermSeconds = end;
        }
    }
    // The peaks hold every step the series does, and a last one cut short.
    const StepPeaks& peaks = measured.peaks;
    file.peaks.reserve(peaks.size());
    for (std::size_t step = 0; step < peaks.size(); ++step) {
        file.peaks.push_back(RoundedTruePeak(peaks.peak(step)));
    }
    return file;
}

}  // namespace

FileReport MeasureFile(const std::string& path, const ProgressSink& progress)
{
    std::optional<FileReport> measured =
        OutOfMemoryAs<std::optional<FileReport>>(std::nullopt, [&] { return Measured(path, progress); });
    if (measured) {
        return std::move(*measured);
    }
    // Everything the measurement held is let go of: the row is small.
    FileReport file;
    file.path = path;
    FindOnDisk(path, &file);
    file.status = kAudioErr_OutOfMemory;
    file.unmeasured = DescribeStatus(file.status).kind;
    return file;
}
