#include "engine/SetLoudness.h"

#include "engine/Gating.h"

#include <algorithm>
#include <utility>

namespace {

// How close to a step's end a part must reach to end it: the lengths of
// many tails summed lose a little to rounding.
constexpr double kStepEnd = 1e-9;

// The joined series as it is laid: the step under way, how far it is filled
// (in steps) and the energy over that, weighted by length.
class Joiner {
public:
    explicit Joiner(LoudnessSeries* out) : out_(out) {}

    // Lays span steps (at most one) of even energy after what is laid.
    bool lay(double energy, double span)
    {
        while (span > 0.0) {
            const double part = std::min(span, 1.0 - filled_);
            sum_ += energy * part;
            filled_ += part;
            span -= part;
            if (filled_ >= 1.0 - kStepEnd) {
                if (!out_->append(sum_)) {
                    return false;
                }
                sum_ = 0.0;
                filled_ = 0.0;
            }
        }
        return true;
    }

    void finish() { out_->setTail(filled_ > 0.0 ? sum_ / filled_ : 0.0, filled_); }

private:
    LoudnessSeries* out_;
    double filled_ = 0.0;
    double sum_ = 0.0;
};

}  // namespace

bool JoinSeries(const StepEnergies* programmes, std::size_t count, LoudnessSeries* out)
{
    Joiner joiner(out);
    for (std::size_t p = 0; p < count; ++p) {
        const StepEnergies& programme = programmes[p];
        for (std::size_t step = 0; step < programme.steps; ++step) {
            if (!joiner.lay(programme.energies[step], 1.0)) {
                return false;
            }
        }
        if (!joiner.lay(programme.tailEnergy, programme.tailSteps)) {
            return false;
        }
    }
    joiner.finish();
    return true;
}

bool MeasureSetLoudness(const StepEnergies* programmes, std::size_t count, SetLoudness* out)
{
    LoudnessSeries series;
    if (!JoinSeries(programmes, count, &series)) {
        return false;
    }
    const StepEnergies joined = series.steps();
    if (!IntegratedLoudness(joined, &out->integrated) || !MeasureRange(joined, &out->range)) {
        return false;
    }
    out->series = std::move(series);
    return true;
}
