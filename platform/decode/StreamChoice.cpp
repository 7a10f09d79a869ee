/*
 * Picks one stream in a single pass by comparing ranks as tuples, so a later field counts only
 * where the earlier ones tie.
 */
#include "decode/StreamChoice.h"

#include <tuple>

int ChooseStream(const std::vector<StreamTraits>& streams)
{
    const auto rank = [](const StreamTraits& stream) {
        return std::make_tuple(stream.carriedPackets, stream.flaggedDefault, stream.channels);
    };
    int chosen = -1;
    for (std::size_t i = 0; i < streams.size(); ++i) {
        // The strict comparison keeps the earlier stream on a tie.
        if (streams[i].decodable &&
            (chosen < 0 || rank(streams[i]) > rank(streams[static_cast<std::size_t>(chosen)]))) {
            chosen = static_cast<int>(i);
        }
    }
    return chosen;
}
