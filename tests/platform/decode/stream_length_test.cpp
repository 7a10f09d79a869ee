// The length a container states for the stream measured, which the
// percentage is of: less what the decoder drops, never below 0.

#include "decode/FfmpegStreamLength.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavformat/avformat.h>
}

#include <limits>
#include <memory>
#include <optional>
#include <utility>

namespace {

// Builds bare FFmpeg containers in memory, with no file opened, and checks the frame counts worked
// out from their fields. Container makes a context with one stream, and the tests set that
// stream's fields before they ask StatedLength or HeaderLength. The context owns the stream and
// FormatFree releases both, so the stream pointer is good only while the context is held.
// AddDuration needs no container and is checked on plain sums.
struct FormatFree {
    void operator()(AVFormatContext* format) const { avformat_free_context(format); }
};

// A container of the named format holding one stream at 48 kHz.
std::unique_ptr<AVFormatContext, FormatFree> Container(const char* name, AVStream** stream)
{
    std::unique_ptr<AVFormatContext, FormatFree> format(avformat_alloc_context());
    format->iformat = av_find_input_format(name);
    *stream = avformat_new_stream(format.get(), nullptr);
    (*stream)->time_base = AVRational{1, 48000};
    return format;
}

TEST(StreamLengthTest, StatedLessWhatTheDecoderDropsNeverBelowZero)
{
    // Padding comes off in both formats, the start only for mp3: 48000 - 100 - 1105 = 46795, while
    // ogg with the same start keeps 48000. A difference below 0, as 300 - 312, gives 0.
    const struct {
        const char* what;
        const char* format;
        std::int64_t duration;
        int padding;
        std::int64_t start;
        std::int64_t frames;
    } cases[] = {
        {"as stated", "ogg", 48000, 0, AV_NOPTS_VALUE, 48000},
        {"less the priming", "ogg", 48000, 312, AV_NOPTS_VALUE, 47688},
        {"priming longer than the stream", "ogg", 300, 312, AV_NOPTS_VALUE, 0},
        {"priming as long as the stream", "ogg", 312, 312, AV_NOPTS_VALUE, 0},
        {"an MP3's start, less", "mp3", 48000, 0, 1105, 46895},
        {"an MP3's start and priming, less", "mp3", 48000, 100, 1105, 46795},
        {"an MP3 all start", "mp3", 1000, 0, 1105, 0},
        {"another format's start, kept", "ogg", 48000, 0, 1105, 48000},
        {"none stated", "ogg", 0, 312, AV_NOPTS_VALUE, 0},
    };
    for (const auto& c : cases) {
        AVStream* stream = nullptr;
        const auto format = Container(c.format, &stream);
        // The lookup gives null for a demuxer the linked FFmpeg lacks; stopping here keeps that
        // from showing up as a wrong length.
        ASSERT_NE(format->iformat, nullptr) << c.format;
        // With a time base of 1/48000 and a rate of 48000, one tick is one frame, so the table's
        // numbers need no conversion.
        stream->duration = c.duration;
        stream->codecpar->initial_padding = c.padding;
        stream->start_time = c.start;
        EXPECT_EQ(StatedLength(*format, *stream, 48000), c.frames) << c.what;
    }
}

TEST(StreamLengthTest, ACafFileStatesItsFramesOrNone)
{
    FileSource source;
    using Length = std::optional<std::int64_t>;
    // A count of 0 or less must come back as no length at all, not as a length of 0. The source
    // stays as constructed; the expected values follow from nb_frames alone.
    for (const auto& [frames, length] :
         {std::pair<std::int64_t, Length>{48000, 48000}, {0, std::nullopt}, {-5, std::nullopt}}) {
        AVStream* stream = nullptr;
        const auto format = Container("caf", &stream);
        stream->nb_frames = frames;
        EXPECT_EQ(HeaderLength(*format, *stream, source), length) << frames << " frames";
    }
}

TEST(StreamLengthTest, PacketDurationsAddUpToTheLargestCountAndNoFurther)
{
    // From kMax - 960 a packet of 960 just fits; from kMax - 959 the sum would pass the largest
    // value, which is undefined for signed integers, so the room must be tested before adding.
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    const struct {
        const char* what;
        std::int64_t sum;
        std::int64_t duration;
        bool added;
    } cases[] = {
        {"a packet", 1024, 960, true},
        {"the first packet", 0, 960, true},
        {"up to the largest count exactly", kMax - 960, 960, true},
        {"one past it", kMax - 959, 960, false},
        {"a duration as large as the count, to nothing", 0, kMax, true},
        {"a packet of no duration", 1024, 0, false},
        {"a negative duration", 1024, -960, false},
        {"no duration stated", 1024, AV_NOPTS_VALUE, false},
    };
    for (const auto& c : cases) {
        std::int64_t sum = c.sum;
        EXPECT_EQ(AddDuration(&sum, c.duration), c.added) << c.what;
        // A refused duration must leave the sum as it was. The addition here is evaluated only for
        // accepted cases, so the test itself cannot overflow.
        EXPECT_EQ(sum, c.added ? c.sum + c.duration : c.sum) << c.what;
    }
}

}  // namespace
