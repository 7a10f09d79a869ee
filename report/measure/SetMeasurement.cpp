#include "measure/SetMeasurement.h"

#include "base/OutOfMemory.h"
#include "engine/ExtAudioProcessor.h"
#include "engine/SetLoudness.h"
#include "measure/SeriesSteps.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

bool MeasureMembers(const ReportFiles& files, SetReport* set)
{
    // The maximum true peak is the first measured file's, and the joined
    // figures come last. A set none of whose files was measured has no
    // figures to read.
    FileReport& whole = set->programme;
    whole.path = set->name;
    whole.format.durationSeconds = 0.0;
    // The energies of the set's files, each read once, all held while they
    // are joined.
    struct Held {
        std::vector<double> energies;
        double tailEnergy;
        double tailSteps;
    };
    std::vector<Held> energies;
    std::vector<double>& starts = set->memberStarts;
    starts.clear();
    set->measuredMembers = 0;
    for (std::size_t i = 0; i < set->members.size(); ++i) {
        FileReport file = files.energies(set->members[i]);
        // Each file starts where the measured ones before it end.
        starts.push_back(whole.format.durationSeconds);
        if (!file.measured()) {
            continue;
        }
        ++set->measuredMembers;
        whole.format.channels = set->measuredMembers == 1 || whole.format.channels == file.format.channels
                                    ? file.format.channels
                                    : 0;
        whole.format.dualMono = (set->measuredMembers == 1 || whole.format.dualMono) && file.format.dualMono;
        energies.push_back({std::move(file.energies), file.tailEnergy, file.tailSteps});
        whole.format.durationSeconds += file.format.durationSeconds;
        whole.truePeakLinear = std::max(whole.truePeakLinear, file.truePeakLinear);
        whole.samplePeakLinear = std::max(whole.samplePeakLinear, file.samplePeakLinear);
        if (set->measuredMembers == 1 || file.maxTruePeak > whole.maxTruePeak) {
            whole.maxTruePeak = file.maxTruePeak;
            whole.maxTruePeakSeconds = starts[i] + file.maxTruePeakSeconds;
            set->loudestMember = set->members[i];
        }
    }
    if (set->measuredMembers == 0) {
        whole.unmeasured = StatusKind::Other;
        return true;
    }
    std::vector<StepEnergies> programmes;
    programmes.reserve(energies.size());
    for (const Held& programme : energies) {
        programmes.push_back({programme.energies.data(), programme.energies.size(), programme.tailEnergy,
                              programme.tailSteps});
    }
    SetLoudness loudness;
    if (!MeasureSetLoudness(programmes.data(), programmes.size(), &loudness)) {
        return false;
    }
    TakeSteps(loudness.series, &whole);
    // Rounded as quorl rounds a file's; the peaks are already.
    float peak = 0.0f;
    RoundLoudness({loudness.integrated, loudness.range, 0.0f}, &whole.integrated, &whole.range, &peak);
    whole.unroundedIntegrated = loudness.integrated;
    whole.rangeLow = loudness.range.low;
    whole.rangeHigh = loudness.range.high;
    return true;
}

}  // namespace

bool MeasureSet(const ReportFiles& files, SetReport* set)
{
    return OutOfMemoryAs(false, [&] { return MeasureMembers(files, set); });
}
