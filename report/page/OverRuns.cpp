#include "page/OverRuns.h"

#include <algorithm>

namespace {

// The overs' times are multiples of a step computed in floating point: a gap
// of 10 s may come out a hair under it.
constexpr double kMargin = 1e-6;

}  // namespace

std::vector<OverRun> OverRuns(const std::vector<Over>& overs)
{
    const bool grouped = overs.size() > kOversOneARow;
    std::vector<OverRun> runs;
    for (const Over& over : overs) {
        if (grouped && !runs.empty() && over.start - runs.back().end < kRunGapSeconds - kMargin) {
            OverRun& run = runs.back();
            run.end = over.end;
            run.peak = std::max(run.peak, over.peak);
            ++run.count;
        } else {
            runs.push_back({over.start, over.end, over.peak, 1});
        }
    }
    return runs;
}
