// Which sections of a page get their timeline: every one, or only those that
// do not pass, as the report asks; and of these no more than fit the page's
// budget, so that a library's page stays small enough to open.
#pragma once

#include "model/ReportContents.h"

#include <cstddef>
#include <string>

// What the timelines drawn for the sets and files that do not pass may
// weigh together; those that would take a page past it are left out.
inline constexpr std::size_t kTimelineBudget = 5 * 1024 * 1024;

class TimelineChoice {
public:
    // For a page of files files: Auto draws every timeline on a page of up
    // to kLibraryFiles files, and as Failing on a library's.
    TimelineChoice(Timelines timelines, std::size_t files);

    enum class Decision {
        Draw,     // draw it, and offer it to take()
        LeftOut,  // wanted, but the budget is spent: say so
        None,     // not wanted: nothing to say
    };
    Decision decide(Outcome outcome) const;

    // A timeline drawn as decided: true when it fits what is left of the
    // budget, which it then spends; false, and the budget spent for all
    // after it, when it does not.
    bool take(const std::string& svg);

    // The most points a curve's line is drawn with: fewer on a library's
    // page (kLibraryCurvePoints) than on another.
    std::size_t points() const { return points_; }

private:
    Timelines timelines_;
    std::size_t points_;
    std::size_t left_ = kTimelineBudget;
    bool spent_ = false;
};

// A section's words where its timeline was left out.
std::string LeftOutTimeline();
