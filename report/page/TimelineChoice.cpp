/*
 * Decides which sections draw a timeline and keeps count of the bytes spent on them. A section
 * asks decide() first and, if told to draw, offers the finished drawing to take().
 */
#include "page/TimelineChoice.h"

#include "page/Timeline.h"

TimelineChoice::TimelineChoice(Timelines timelines, std::size_t files)
    : timelines_(timelines), points_(files > kLibraryFiles ? kLibraryCurvePoints : kMaxCurvePoints)
{
    // Auto is settled here, so decide() and take() see only the other modes.
    if (timelines_ == Timelines::Auto) {
        timelines_ = files <= kLibraryFiles ? Timelines::All : Timelines::Failing;
    }
}

TimelineChoice::Decision TimelineChoice::decide(Outcome outcome) const
{
    switch (timelines_) {
    case Timelines::Auto:
    case Timelines::All: return Decision::Draw;
    case Timelines::None: return Decision::None;
    case Timelines::Failing: break;
    }
    if (outcome == Outcome::Pass) {
        return Decision::None;
    }
    return spent_ ? Decision::LeftOut : Decision::Draw;
}

bool TimelineChoice::take(const std::string& svg)
{
    if (timelines_ != Timelines::Failing) {
        return true;
    }
    // The first drawing too big ends it for all later ones: with 2 MB left, one of 3 MB is
    // refused, and so is a small one after it.
    if (spent_ || svg.size() > left_) {
        spent_ = true;
        return false;
    }
    left_ -= svg.size();
    return true;
}

std::string LeftOutTimeline()
{
    return "<p class=\"timeline-left-out\">Timeline left out: this page's timelines reached their 5 MB; "
           "<code>--timelines all</code> draws every one.</p>";
}
