/*
 * Makes up file results from sine curves and puts them through the judging code. Programme fills
 * steps, energies and peaks in one pass and tracks the maxima as it goes, while integrated
 * loudness and range come straight from level and swing. Report keeps such files in memory: its
 * constructor judges each by itself, and addSets then groups, measures and judges sets over the
 * same files and target.
 */
#include "support/SyntheticReport.h"

#include "measure/SetMeasurement.h"
#include "verdict/Judge.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace synthetic {

FileReport Programme(const std::string& path, std::size_t steps, double level, double swing, double peak,
                     std::size_t burstStep, double burstPeak)
{
    constexpr std::size_t kBurstSteps = 3;
    FileReport file;
    file.path = path;
    file.format.container = "WAV";
    file.format.codec = "PCM signed 24-bit";
    file.format.sampleRate = 48000.0;
    file.format.channels = 2;
    file.format.layout = "stereo";
    file.format.durationSeconds = static_cast<double>(steps) * kStepSeconds;
    // One 100 ms step is 4800 samples of 2 channels at 3 bytes: 28800 bytes.
    file.bytes = steps * 28800;  // 24-bit stereo at 48 kHz
    file.modified = 1'780'000'000;
    file.steps.reserve(steps);
    file.peaks.reserve(steps);
    double maxPeak = -std::numeric_limits<double>::infinity();
    file.maxMomentary = maxPeak;
    file.maxShortTerm = maxPeak;
    for (std::size_t i = 0; i < steps; ++i) {
        const double t = static_cast<double>(i) * kStepSeconds;
        // A slow swell with a quicker flutter on top; short-term follows the swell.
        const double swell = swing * std::sin(t / 37.0);
        const double momentary = std::rint(10.0 * (level + swell + 0.4 * swing * std::sin(t * 1.7))) / 10.0;
        // Short-term loudness spans 3 s, so step 29, the thirtieth, is the first with a value; a
        // shorter file keeps its maximum at minus infinity.
        const double shortTerm =
            i < 29 ? -std::numeric_limits<double>::infinity() : std::rint(10.0 * (level + swell)) / 10.0;
        const double stepPeak = i >= burstStep && i < burstStep + kBurstSteps ? burstPeak : peak;
        file.steps.push_back({momentary, shortTerm});
        // A step's energy at about its momentary level, for the sets it is in.
        file.energies.push_back(std::pow(10.0, (momentary + 0.691) / 10.0));
        file.peaks.push_back(stepPeak);
        // Strictly greater, so the first of equal maxima keeps its time. Loudness is timed at the
        // step's end, the true peak below at its start.
        if (momentary > file.maxMomentary) {
            file.maxMomentary = momentary;
            file.maxMomentarySeconds = t + kStepSeconds;
        }
        if (shortTerm > file.maxShortTerm) {
            file.maxShortTerm = shortTerm;
            file.maxShortTermSeconds = t + kStepSeconds;
        }
        if (stepPeak > maxPeak) {
            maxPeak = stepPeak;
            file.maxTruePeakSeconds = t;
        }
    }
    file.integrated = level;
    file.unroundedIntegrated = level;
    // Level -23 and swing 4 give -26.2 to -19.4, a range of 6.8.
    file.rangeLow = std::rint(10.0 * (level - 0.8 * swing)) / 10.0;
    file.rangeHigh = std::rint(10.0 * (level + 0.9 * swing)) / 10.0;
    file.range = file.rangeHigh - file.rangeLow;
    file.maxTruePeak = static_cast<float>(maxPeak);
    file.truePeakLinear = static_cast<float>(std::pow(10.0, maxPeak / 20.0));
    file.samplePeakLinear = file.truePeakLinear * 0.9f;
    return file;
}

FileReport Unmeasurable(const std::string& path, AudioStatus status)
{
    FileReport file;
    file.path = path;
    file.unmeasured = DescribeStatus(status).kind;
    file.status = status;
    return file;
}

Report::Report(std::vector<FileReport> files, const Target& target, const RunInfo& run)
    : files_(std::move(files))
{
    // Points into this object's own files_, which a copied Report would still share with the
    // first; hence no copying.
    contents_.files = &files_;
    contents_.target = target;
    contents_.run = run;
    for (std::size_t i = 0; i < files_.size(); ++i) {
        contents_.outcomes.push_back(Judge(files_.figures(i), target).outcome);
    }
}

// Call it once per report: sets are replaced, but verdicts are appended and must match them by
// index. On false, the failing set and those after it have no verdict.
bool Report::addSets(const std::vector<std::string>& paths, SetGrouping grouping)
{
    contents_.sets = GroupSets(paths, grouping);
    for (SetReport& set : contents_.sets) {
        if (!MeasureSet(files_, &set)) {
            return false;
        }
        contents_.setVerdicts.push_back(JudgeSet(set, files_, contents_.target));
    }
    return true;
}

}  // namespace synthetic
