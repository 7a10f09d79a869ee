// Which role each channel plays on the meter, from the positions the
// decoder names: the layouts as their channels are named, and channels of
// no named order by their place.

#include "engine/ChannelRoles.h"

#include <ebur128.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using P = ChannelPosition;

// Runs a table of channel layouts through MeterRoles and compares the roles it writes with the
// libebur128 constants listed for each row. Positions go in and roles come out by index, so the
// order of both lists is the order of channels in the stream. The rows share no state, and each
// gets a fresh output vector.
TEST(ChannelRolesTest, EachPositionItsRole)
{
    // A role depends on the whole layout, not on one position alone, so the rows come in
    // contrasting sets. BackLeft is expected as EBUR128_LEFT_SURROUND when no side channel is
    // present, but as EBUR128_Mp135 once one is. Unknown as the third channel is unused after a
    // named left and right, yet is the centre when all four channels are Unknown.
    const struct {
        // Used only to name the row in a failure message.
        const char* layout;
        std::vector<P> positions;
        std::vector<int> roles;
    } cases[] = {
        {"mono", {P::FrontCenter}, {EBUR128_CENTER}},
        {"stereo", {P::FrontLeft, P::FrontRight}, {EBUR128_LEFT, EBUR128_RIGHT}},
        {"a matrix-encoded downmix", {P::StereoLeft, P::StereoRight}, {EBUR128_LEFT, EBUR128_RIGHT}},
        {"5.1 with sides",
         {P::FrontLeft, P::FrontRight, P::FrontCenter, P::LowFrequency, P::SideLeft, P::SideRight},
         {EBUR128_LEFT, EBUR128_RIGHT, EBUR128_CENTER, EBUR128_UNUSED, EBUR128_LEFT_SURROUND,
          EBUR128_RIGHT_SURROUND}},
        {"5.1 with backs",
         {P::FrontLeft, P::FrontRight, P::FrontCenter, P::LowFrequency, P::BackLeft, P::BackRight},
         {EBUR128_LEFT, EBUR128_RIGHT, EBUR128_CENTER, EBUR128_UNUSED, EBUR128_LEFT_SURROUND,
          EBUR128_RIGHT_SURROUND}},
        // Both pairs: the sides at +-90 degrees, the backs at +-135.
        {"7.1, sides and backs",
         {P::FrontLeft, P::FrontRight, P::FrontCenter, P::LowFrequency, P::BackLeft, P::BackRight,
          P::SideLeft, P::SideRight},
         {EBUR128_LEFT, EBUR128_RIGHT, EBUR128_CENTER, EBUR128_UNUSED, EBUR128_Mp135, EBUR128_Mm135,
          EBUR128_Mp090, EBUR128_Mm090}},
        {"one side and one back",
         {P::FrontLeft, P::FrontRight, P::SideLeft, P::BackRight},
         {EBUR128_LEFT, EBUR128_RIGHT, EBUR128_Mp090, EBUR128_Mm135}},
        {"a second LFE",
         {P::FrontLeft, P::FrontRight, P::FrontCenter, P::LowFrequency, P::SideLeft, P::SideRight,
          P::LowFrequency2},
         {EBUR128_LEFT, EBUR128_RIGHT, EBUR128_CENTER, EBUR128_UNUSED, EBUR128_LEFT_SURROUND,
          EBUR128_RIGHT_SURROUND, EBUR128_UNUSED}},
        {"7.1 with wide fronts",
         {P::FrontLeft, P::FrontRight, P::FrontCenter, P::LowFrequency, P::BackLeft, P::BackRight,
          P::FrontLeftOfCenter, P::FrontRightOfCenter},
         {EBUR128_LEFT, EBUR128_RIGHT, EBUR128_CENTER, EBUR128_UNUSED, EBUR128_LEFT_SURROUND,
          EBUR128_RIGHT_SURROUND, EBUR128_MpSC, EBUR128_MmSC}},
        {"a named layout with a channel of no name",
         {P::FrontLeft, P::FrontRight, P::Unknown},
         {EBUR128_LEFT, EBUR128_RIGHT, EBUR128_UNUSED}},
        // No position named: L R C, the fourth not measured, Ls Rs, the
        // rest not measured; five are L R C Ls Rs.
        {"1 unnamed", {P::Unknown}, {EBUR128_LEFT}},
        {"2 unnamed", {P::Unknown, P::Unknown}, {EBUR128_LEFT, EBUR128_RIGHT}},
        {"4 unnamed",
         std::vector<P>(4, P::Unknown),
         {EBUR128_LEFT, EBUR128_RIGHT, EBUR128_CENTER, EBUR128_UNUSED}},
        {"5 unnamed",
         std::vector<P>(5, P::Unknown),
         {EBUR128_LEFT, EBUR128_RIGHT, EBUR128_CENTER, EBUR128_LEFT_SURROUND, EBUR128_RIGHT_SURROUND}},
        {"6 unnamed",
         std::vector<P>(6, P::Unknown),
         {EBUR128_LEFT, EBUR128_RIGHT, EBUR128_CENTER, EBUR128_UNUSED, EBUR128_LEFT_SURROUND,
          EBUR128_RIGHT_SURROUND}},
        {"8 unnamed",
         std::vector<P>(8, P::Unknown),
         {EBUR128_LEFT, EBUR128_RIGHT, EBUR128_CENTER, EBUR128_UNUSED, EBUR128_LEFT_SURROUND,
          EBUR128_RIGHT_SURROUND, EBUR128_UNUSED, EBUR128_UNUSED}},
    };
    for (const auto& c : cases) {
        // MeterRoles is told only the number of positions, so a row whose two lists differ in
        // length is a mistake in the table; the test stops there, and later rows do not run.
        ASSERT_EQ(c.positions.size(), c.roles.size()) << c.layout;
        // No role constant is -1, while EBUR128_UNUSED is 0, so an entry left unwritten cannot
        // pass for an unused channel.
        std::vector<int> roles(c.positions.size(), -1);
        MeterRoles(c.positions.data(), c.positions.size(), false, roles.data());
        // A mismatch here lets the remaining rows run, so one run shows every layout that differs.
        EXPECT_EQ(roles, c.roles) << c.layout;
    }
}

}  // namespace
