#include "engine/ChannelRoles.h"

#include "base/AudioStatus.h"

#include <ebur128.h>

#include <algorithm>
#include <cstdio>

namespace {

bool Has(const ChannelPosition* positions, std::size_t count, ChannelPosition position)
{
    return std::find(positions, positions + count, position) != positions + count;
}

// The roles of channels in no named order, each with its name for a person.
struct IndexRole {
    int role;
    const char* name;
};
constexpr IndexRole kFiveByIndex[] = {{EBUR128_LEFT, "L"},
                                      {EBUR128_RIGHT, "R"},
                                      {EBUR128_CENTER, "C"},
                                      {EBUR128_LEFT_SURROUND, "Ls"},
                                      {EBUR128_RIGHT_SURROUND, "Rs"}};
constexpr IndexRole kByIndex[] = {{EBUR128_LEFT, "L"},           {EBUR128_RIGHT, "R"},
                                  {EBUR128_CENTER, "C"},         {EBUR128_UNUSED, "LFE"},
                                  {EBUR128_LEFT_SURROUND, "Ls"}, {EBUR128_RIGHT_SURROUND, "Rs"}};

int RoleByIndex(std::size_t index, std::size_t channels)
{
    if (channels == 5) {
        return kFiveByIndex[index].role;
    }
    return index < std::size(kByIndex) ? kByIndex[index].role : EBUR128_UNUSED;
}

int RoleByName(ChannelPosition position, bool sidesAndBacks)
{
    using P = ChannelPosition;
    switch (position) {
    case P::FrontLeft:
    case P::StereoLeft: return EBUR128_LEFT;
    case P::FrontRight:
    case P::StereoRight: return EBUR128_RIGHT;
    case P::FrontCenter: return EBUR128_CENTER;
    case P::SideLeft: return sidesAndBacks ? EBUR128_Mp090 : EBUR128_LEFT_SURROUND;
    case P::SideRight: return sidesAndBacks ? EBUR128_Mm090 : EBUR128_RIGHT_SURROUND;
    case P::BackLeft: return sidesAndBacks ? EBUR128_Mp135 : EBUR128_LEFT_SURROUND;
    case P::BackRight: return sidesAndBacks ? EBUR128_Mm135 : EBUR128_RIGHT_SURROUND;
    case P::FrontLeftOfCenter: return EBUR128_MpSC;
    case P::FrontRightOfCenter: return EBUR128_MmSC;
    case P::BackCenter: return EBUR128_Mp180;
    case P::WideLeft: return EBUR128_Mp060;
    case P::WideRight: return EBUR128_Mm060;
    case P::SurroundDirectLeft: return EBUR128_Mp090;
    case P::SurroundDirectRight: return EBUR128_Mm090;
    case P::TopCenter: return EBUR128_Tp000;
    case P::TopFrontLeft: return EBUR128_Up030;
    case P::TopFrontCenter: return EBUR128_Up000;
    case P::TopFrontRight: return EBUR128_Um030;
    case P::TopSideLeft: return EBUR128_Up090;
    case P::TopSideRight: return EBUR128_Um090;
    case P::TopBackLeft: return EBUR128_Up135;
    case P::TopBackCenter: return EBUR128_Up180;
    case P::TopBackRight: return EBUR128_Um135;
    case P::BottomFrontCenter: return EBUR128_Bp000;
    case P::BottomFrontLeft: return EBUR128_Bp045;
    case P::BottomFrontRight: return EBUR128_Bm045;
    case P::LowFrequency:
    case P::LowFrequency2:
    case P::Unknown: return EBUR128_UNUSED;
    }
    return EBUR128_UNUSED;
}

}  // namespace

void MeterRoles(const ChannelPosition* positions, std::size_t count, bool dualMono, int* roles)
{
    const bool named = std::any_of(positions, positions + count,
                                   [](ChannelPosition p) { return p != ChannelPosition::Unknown; });
    const bool sidesAndBacks = (Has(positions, count, ChannelPosition::SideLeft) ||
                                Has(positions, count, ChannelPosition::SideRight)) &&
                               (Has(positions, count, ChannelPosition::BackLeft) ||
                                Has(positions, count, ChannelPosition::BackRight));
    for (std::size_t i = 0; i < count; ++i) {
        roles[i] = named ? RoleByName(positions[i], sidesAndBacks) : RoleByIndex(i, count);
    }
    if (dualMono && count == 1 && roles[0] != EBUR128_UNUSED) {
        roles[0] = EBUR128_DUAL_MONO;
    }
}

void AssumedOrder(std::size_t count, char* out, std::size_t size)
{
    const IndexRole* roles = count == 5 ? kFiveByIndex : kByIndex;
    const std::size_t named = count == 5 ? std::size(kFiveByIndex) : std::min(count, std::size(kByIndex));
    std::size_t length = 0;
    out[0] = '\0';
    for (std::size_t i = 0; i < named; ++i) {
        const int written =
            std::snprintf(out + length, size - length, "%s%s", i == 0 ? "" : " ", roles[i].name);
        length = std::min(size - 1, length + static_cast<std::size_t>(written));
    }
}

AudioStatus FileChannelRoles(ExtAudioFileRef file, std::uint32_t channels, bool dualMono, int* roles,
                             ChannelWeights* weights)
{
    if (channels > kMeterMaxChannels) {
        return kAudioErr_UnsupportedChannelCount;
    }
    ChannelPosition positions[kMeterMaxChannels];
    std::uint32_t size = channels * static_cast<std::uint32_t>(sizeof(ChannelPosition));
    if (const AudioStatus err =
            ExtAudioFileGetProperty(file, kExtAudioFileProperty_ChannelPositions, &size, positions)) {
        return err;
    }
    MeterRoles(positions, channels, dualMono, roles);
    if (weights) {
        *weights = {std::any_of(positions, positions + channels,
                                [](ChannelPosition p) { return p != ChannelPosition::Unknown; }),
                    channels == 1 && roles[0] == EBUR128_DUAL_MONO, 0};
        for (std::uint32_t channel = 0; channel < channels; ++channel) {
            if (roles[channel] == EBUR128_UNUSED) {
                weights->uncounted |= std::uint64_t{1} << channel;
            }
        }
    }
    return 0;
}

AudioStatus SetChannelRoles(ExtAudioFileRef file, std::uint32_t channels, bool dualMono, ebur128_state* meter)
{
    int roles[kMeterMaxChannels];
    if (const AudioStatus err = FileChannelRoles(file, channels, dualMono, roles, nullptr)) {
        return err;
    }
    for (std::uint32_t channel = 0; channel < channels; ++channel) {
        if (ebur128_set_channel(meter, channel, roles[channel]) != EBUR128_SUCCESS) {
            return kEngineErr_MeterOrMemory;
        }
    }
    return 0;
}
