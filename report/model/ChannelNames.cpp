/*
 * Turns a channel position into its short label through a single switch, with no state kept
 * between calls.
 */
#include "model/ChannelNames.h"

std::string PositionName(ChannelPosition position)
{
    using P = ChannelPosition;
    // There is no default case, so a compiler that checks enum switches can point out a position
    // added to the enum but not here.
    switch (position) {
    case P::FrontLeft: return "FL";
    case P::FrontRight: return "FR";
    case P::FrontCenter: return "FC";
    case P::LowFrequency: return "LFE";
    case P::BackLeft: return "BL";
    case P::BackRight: return "BR";
    case P::FrontLeftOfCenter: return "FLC";
    case P::FrontRightOfCenter: return "FRC";
    case P::BackCenter: return "BC";
    case P::SideLeft: return "SL";
    case P::SideRight: return "SR";
    case P::TopCenter: return "TC";
    case P::TopFrontLeft: return "TFL";
    case P::TopFrontCenter: return "TFC";
    case P::TopFrontRight: return "TFR";
    case P::TopBackLeft: return "TBL";
    case P::TopBackCenter: return "TBC";
    case P::TopBackRight: return "TBR";
    case P::WideLeft: return "WL";
    case P::WideRight: return "WR";
    case P::SurroundDirectLeft: return "SDL";
    case P::SurroundDirectRight: return "SDR";
    case P::LowFrequency2: return "LFE2";
    case P::TopSideLeft: return "TSL";
    case P::TopSideRight: return "TSR";
    case P::BottomFrontCenter: return "BFC";
    case P::BottomFrontLeft: return "BFL";
    case P::BottomFrontRight: return "BFR";
    case P::StereoLeft: return "DL";
    case P::StereoRight: return "DR";
    // A caller cannot tell this from a value outside the list: both give an empty text.
    case P::Unknown: return "";
    }
    // Reached only by a value that matches no case, such as an integer cast to the enum.
    return "";
}
