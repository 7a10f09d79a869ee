// Where a decoded channel is meant to be played, as the decoder names it.
#pragma once

#include <cstdint>

enum class ChannelPosition : std::uint32_t {
    Unknown = 0,  // the decoder gives no layout, or names no position
    FrontLeft,
    FrontRight,
    FrontCenter,
    LowFrequency,
    BackLeft,
    BackRight,
    FrontLeftOfCenter,
    FrontRightOfCenter,
    BackCenter,
    SideLeft,
    SideRight,
    TopCenter,
    TopFrontLeft,
    TopFrontCenter,
    TopFrontRight,
    TopBackLeft,
    TopBackCenter,
    TopBackRight,
    WideLeft,
    WideRight,
    SurroundDirectLeft,
    SurroundDirectRight,
    LowFrequency2,
    TopSideLeft,
    TopSideRight,
    BottomFrontCenter,
    BottomFrontLeft,
    BottomFrontRight,
    StereoLeft,  // left of a matrix-encoded stereo downmix
    StereoRight,
};
