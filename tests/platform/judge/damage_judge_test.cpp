// The judge of damage, rule by rule: each row a sequence of what a decoder
// reports and the verdict at the end. The judge is asked after every event,
// as the decoder asks after every call into the libraries.

#include "headers/DsdiffHeader.h"
#include "headers/Id3v2Header.h"
#include "judge/DamageJudge.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// An ID3v2.4 tag of length bytes in all, its body zeros.
Bytes Tag(std::uint32_t length)
{
    const std::uint32_t body = length - 10;
    Bytes tag{'I',
              'D',
              '3',
              4,
              0,
              0,
              static_cast<std::uint8_t>(body >> 21 & 0x7F),
              static_cast<std::uint8_t>(body >> 14 & 0x7F),
              static_cast<std::uint8_t>(body >> 7 & 0x7F),
              static_cast<std::uint8_t>(body & 0x7F)};
    tag.resize(length);
    return tag;
}

Bytes Joined(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Bytes Head(const Bytes& bytes, std::size_t size)
{
    return {bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size)};
}

const Bytes kMp3Frame{0xFF, 0xFB, 0x90, 0x64};  // the start of an MP3 frame

struct Event {
    enum Kind { kOpened, kPacket, kLogged, kRejected, kFrame, kFailed, kEnded, kDrained, kChanged, kBeyond };
    Kind kind;
    OpenReport report{};
    std::optional<std::int64_t> pts = std::nullopt;
    std::optional<std::int64_t> pos = std::nullopt;
    Bytes data = {};
    ErrorSource source = ErrorSource::kAudio;
    std::uint64_t errors = 1;
    std::int64_t samples = 0;
};

Event Opened(ErrorCounts errors, std::int64_t earliest = 0, std::int64_t readTo = 0)
{
    return {.kind = Event::kOpened, .report = {errors, earliest, readTo}};
}
Event Packet(std::optional<std::int64_t> pts, std::optional<std::int64_t> pos, Bytes data = kMp3Frame)
{
    return {.kind = Event::kPacket, .pts = pts, .pos = pos, .data = std::move(data)};
}
Event Logged(ErrorSource source = ErrorSource::kAudio, std::uint64_t errors = 1)
{
    return {.kind = Event::kLogged, .source = source, .errors = errors};
}
Event Frame(std::int64_t samples, std::optional<std::int64_t> pts)
{
    return {.kind = Event::kFrame, .pts = pts, .samples = samples};
}
const Event kRejected{.kind = Event::kRejected};
const Event kFailed{.kind = Event::kFailed};
const Event kEnded{.kind = Event::kEnded};
const Event kDrained{.kind = Event::kDrained};
const Event kChanged{.kind = Event::kChanged};
const Event kBeyond{.kind = Event::kBeyond};

// Errors at open by source: demuxer, audio, another stream, no context.
constexpr ErrorCounts Errors(std::uint64_t demuxer, std::uint64_t audio = 0, std::uint64_t other = 0,
                             std::uint64_t none = 0)
{
    return {demuxer, audio, other, none};
}

StreamLength Stated(std::int64_t frames, std::optional<std::int64_t> end = std::nullopt)
{
    return {.statedFrames = frames, .statedEnd = end};
}
StreamLength Counted(std::optional<std::int64_t> frames)
{
    return {.counted = true, .countedFrames = frames};
}
const StreamLength kNoLength{};

// Frames of 100 samples, a pts each, 400 bytes apart from position 1000;
// the first n of a stream.
std::vector<Event> Audio(int n, int first = 0)
{
    std::vector<Event> events;
    for (int i = first; i < first + n; ++i) {
        events.push_back(Packet(i * 100, 1000 + i * 400));
        events.push_back(Frame(100, i * 100));
    }
    return events;
}

std::vector<Event> Then(std::vector<Event> events, const std::vector<Event>& more)
{
    events.insert(events.end(), more.begin(), more.end());
    return events;
}

enum Verdict { kFine, kDamage, kSpent };

struct Row {
    std::string name;
    StreamLength length;
    std::vector<Event> events;
    Verdict verdict;
};

std::ostream& operator<<(std::ostream& out, const Row& row)
{
    return out << row.name;
}

Verdict Judge(const Row& row)
{
    DamageJudge judge(row.length, 0);
    for (const Event& e : row.events) {
        switch (e.kind) {
        case Event::kOpened: judge.opened(e.report); break;
        case Event::kPacket: judge.packetRead({e.pts, e.pos, e.data}); break;
        case Event::kLogged: judge.errorsLogged(e.source, e.errors); break;
        case Event::kRejected: judge.dataRejected(); break;
        case Event::kFrame: judge.frameDecoded(e.samples, e.pts); break;
        case Event::kFailed: judge.decoderFailed(); break;
        case Event::kEnded: judge.inputEnded(); break;
        case Event::kDrained: judge.decoderDrained(); break;
        case Event::kChanged: judge.parametersChanged(); break;
        case Event::kBeyond: judge.samplesBeyondAudio(); break;
        }
        judge.weighErrors();
        if (judge.damaged()) {
            return kDamage;
        }
    }
    return judge.decoderSpent() ? kSpent : kFine;
}

class DamageJudgeRules : public testing::TestWithParam<Row> {};

TEST_P(DamageJudgeRules, GiveTheVerdict)
{
    EXPECT_EQ(Judge(GetParam()), GetParam().verdict);
}

// Ten packets of audio from 1000, then what follows at position 5000.
const std::int64_t kAfter = 1000 + 10 * 400;

const Row kRows[] = {
    // Which errors count.
    {"ErrorOfTheAudioDecoderIsDamage", Stated(1000), Then(Audio(3), {Logged()}), kDamage},
    {"ErrorOfADemuxerIsDamage", Stated(1000),
     Then(Audio(3), {Packet(300, 2200), Logged(ErrorSource::kDemuxer)}), kDamage},
    {"RejectedDataIsDamage", Stated(1000), Then(Audio(3), {kRejected}), kDamage},
    {"ErrorOfAnotherStreamIsNone", Stated(1000), Then(Audio(3), {Logged(ErrorSource::kOtherStream)}), kFine},
    {"NoNewErrorsAreNone", Stated(1000),
     Then(Audio(3), {Logged(ErrorSource::kDemuxer, 0), Logged(ErrorSource::kAudio, 0)}), kFine},
    {"ErrorWithNoContextIsNone", Stated(1000), Then(Audio(3), {Logged(ErrorSource::kUnattributed)}), kFine},
    {"ErrorInTheOnlyPacketIsDamage", kNoLength, {Packet(0, 1000), Logged(), kEnded, kDrained}, kDamage},

    // Errors at open.
    {"ErrorAtOpenIsDamage", kNoLength, {Opened(Errors(0, 1))}, kDamage},
    {"DemuxerErrorAtOpenIsDamage", kNoLength, {Opened(Errors(1), 9000, 5000)}, kDamage},
    {"OtherStreamsErrorsAtOpenAreNone", Stated(1000), {Opened(Errors(0, 0, 3, 2)), Packet(0, 1000)}, kFine},
    {"CountedChainForgivesErrorsPastWhereOpeningStopped",
     Counted(1000),
     {Opened(Errors(2), 5001, 5000)},
     kFine},
    {"CountedChainErrorRightWhereOpeningStoppedIsDamage",
     Counted(1000),
     {Opened(Errors(1), 5000, 5000)},
     kDamage},
    {"CountedChainWithADecoderErrorAtOpenIsDamage",
     Counted(1000),
     {Opened(Errors(1, 1), 9000, 5000)},
     kDamage},
    {"UncountedFileErrorPastWhereOpeningStoppedIsDamage",
     kNoLength,
     {Opened(Errors(1), 9000, 5000)},
     kDamage},

    // The end of a stream.
    {"ErrorAfterAudioEndsAStreamOfNoLength", kNoLength, Then(Audio(3), {Packet(300, 2200), Logged(), kEnded}),
     kFine},
    {"ErrorOnceTheStatedLengthIsDecodedEndsIt", Stated(1000),
     Then(Audio(10), {Packet(1000, kAfter), Logged()}), kFine},
    {"ErrorBeforeTheStatedLengthIsDamage", Stated(1000), Then(Audio(9), {Packet(900, 4600), Logged()}),
     kDamage},
    {"DemuxerErrorBeforeTheStatedLengthIsDamage", Stated(1000), Then(Audio(9), {kRejected, kEnded}), kDamage},
    {"DemuxerErrorOnceTheStatedLengthIsDecodedEndsIt", Stated(1000), Then(Audio(10), {kRejected, kEnded}),
     kFine},
    {"ErrorInAPacketAtTheStatedEndEndsIt", Stated(1000, 1000),
     Then(Audio(9), {Packet(1000, kAfter), Logged()}), kFine},
    {"ErrorInAPacketOneBeforeTheStatedEndIsDamage", Stated(1000, 1000),
     Then(Audio(9), {Packet(999, kAfter), Logged()}), kDamage},
    {"StatedEndCountsFromTheFirstPacket", Stated(1000, 1000),
     Then({Packet(500, 1000), Frame(100, 500)}, {Packet(1499, 1400), Logged()}), kDamage},
    {"ErrorInAPacketBeforeTheFirstIsDamage",
     Stated(1000, 300),
     {Packet(500, 1000), Frame(100, 500), Packet(100, 1400), Logged()},
     kDamage},
    {"ErrorWithNoTimeBeforeTheStatedLengthIsDamage", Stated(1000, 1000),
     Then(Audio(9), {Packet(std::nullopt, kAfter), Logged()}), kDamage},
    {"AudioAfterTheEndIsDamage", kNoLength, Then(Audio(3), {Packet(300, 2200), Logged(), Frame(100, 300)}),
     kDamage},
    {"AudioFromBetweenTwoErrorsAfterTheEndIsDamage", kNoLength,
     Then(Audio(3), {Packet(300, 2200), Logged(), Packet(400, 2600), Logged(), Frame(100, 350)}), kDamage},
    {"AudioHeldBackFromBeforeTheEndIsNone", kNoLength,
     Then(Audio(3), {Packet(300, 2200), Logged(), Frame(100, 299)}), kFine},
    {"DecoderFailingTwiceAfterTheEndEndsIt", kNoLength, Then(Audio(3), {Packet(300, 2200), kFailed, kFailed}),
     kSpent},
    {"DecoderFailingAgainAfterNewInputGoesOn", kNoLength,
     Then(Audio(3), {Packet(300, 2200), kFailed, Packet(400, 2600), kFailed}), kFine},

    // A length and no audio.
    {"StatedLengthAndNoAudioIsDamage", Stated(1000), {kEnded, kDrained}, kDamage},
    {"CountedLengthAndNoAudioIsDamage", Counted(1000), {kEnded, kDrained}, kDamage},
    {"StatedLengthOfZeroAndNoAudioIsSilence", Stated(0), {kEnded, kDrained}, kFine},
    {"NoLengthAndNoAudioIsSilence", kNoLength, {kEnded, kDrained}, kFine},
    {"UnknownCountAndNoAudioIsSilence", Counted(std::nullopt), {kEnded, kDrained}, kFine},
    {"StatedLengthAndAudioIsFine", Stated(1000), Then(Audio(10), {kEnded, kDrained}), kFine},

    // Whole ID3v2 tags between frames.
    {"ErrorsWithinAWholeTagAreNone", Stated(2000),
     Then(Audio(3), {Packet(300, 2200, Tag(1000)), Logged(), Packet(300, 2700, {}), Logged(),
                     Packet(300, 3200), Frame(100, 300), kEnded}),
     kFine},
    {"ErrorInAPacketAtTheTagsEndIsJudgedAsAnother", Stated(2000),
     Then(Audio(3), {Packet(300, 2200, Tag(1000)), Logged(), Packet(300, 3200), Logged()}), kDamage},
    {"ErrorInAPacketOneByteBeforeTheTagsEndIsWithinIt", Stated(2000),
     Then(Audio(3),
          {Packet(300, 2200, Tag(1000)), Packet(300, 3199, {}), Logged(), Packet(300, 3200), kEnded}),
     kFine},
    {"TagsBackToBackAreOne", Stated(2000),
     Then(Audio(3), {Packet(300, 2200, Joined(Tag(45), Head(Tag(5000), 10))), Logged(), Packet(300, 4000),
                     Logged(), Packet(300, 2200 + 5045), Frame(100, 300), kEnded}),
     kFine},
    {"TagEndingAtTheEndOfTheFileIsJudgedAsAnErrorInItsPacket", Stated(2000),
     Then(Audio(3), {Packet(300, 2200, Tag(1000)), Logged(), kEnded}), kDamage},
    {"TagEndingAtTheEndOfAStreamOfNoLengthEndsIt", kNoLength,
     Then(Audio(3), {Packet(300, 2200, Tag(1000)), Logged(), kEnded}), kFine},
    {"AudioWithinATagCutShortIsDamage", kNoLength,
     Then(Audio(3), {Packet(300, 2200, Tag(1000)), Logged(), Frame(100, 300), kEnded}), kDamage},
    {"AudioBetweenErrorsWithinATagCutShortIsDamage", kNoLength,
     Then(Audio(3),
          {Packet(300, 2200, Tag(1000)), Logged(), Frame(100, 300), Packet(300, 2700, {}), Logged(), kEnded}),
     kDamage},
    {"ID3ThatIsNoHeaderIsNoTag", Stated(2000),
     Then(Audio(3), {Packet(300, 2200, {'I', 'D', '3', 5, 0, 0, 0, 0, 0, 0}), Logged()}), kDamage},
    {"PacketOfNoPositionIsInNoTag", Stated(2000),
     Then(Audio(3), {Packet(300, 2200, Tag(1000)), Packet(300, std::nullopt), Logged()}), kDamage},

    // Parameters and samples.
    {"CodecParametersChangingIsDamage", kNoLength, Then(Audio(3), {kChanged}), kDamage},
    {"SamplesNoAudioReachesAreDamage", kNoLength, Then(Audio(3), {kBeyond}), kDamage},
};

INSTANTIATE_TEST_SUITE_P(Rows, DamageJudgeRules, testing::ValuesIn(kRows),
                         [](const testing::TestParamInfo<Row>& row) { return row.param.name; });

TEST(DamageJudge, DecodesAPacketOfFixedSizeSamplesOverItsWholeFrames)
{
    DamageJudge pcm(kNoLength, 4);
    const Bytes ten(10);
    EXPECT_EQ(pcm.packetRead({0, 0, ten}), 8u);
    EXPECT_EQ(pcm.packetRead({0, 10, {ten.data(), 3}}), 0u);
    DamageJudge coded(kNoLength, 0);
    EXPECT_EQ(coded.packetRead({0, 0, ten}), 10u);
}

// Asking changes nothing: an error reported counts once it is weighed, in
// the context of the packet read before it is.
TEST(DamageJudge, AQuestionWeighsNothing)
{
    DamageJudge judge(kNoLength, 0);
    judge.packetRead({0, 0, Bytes(8)});
    judge.errorsLogged(ErrorSource::kAudio, 1);
    EXPECT_FALSE(judge.damaged());
    EXPECT_FALSE(judge.damaged()) << "asked again";
    judge.weighErrors();
    EXPECT_TRUE(judge.damaged()) << "an error before any audio is damage";
}

TEST(DamageJudge, APacketOfPartOfAFrameIsNoNewInput)
{
    DamageJudge pcm(kNoLength, 4);
    pcm.packetRead({0, 0, Bytes(8)});
    pcm.frameDecoded(2, 0);
    pcm.packetRead({2, 8, Bytes(3)});
    pcm.decoderFailed();
    pcm.weighErrors();
    EXPECT_FALSE(pcm.damaged());
    pcm.packetRead({2, 11, Bytes(3)});
    pcm.decoderFailed();
    EXPECT_TRUE(pcm.decoderSpent());
}

struct HeaderRow {
    const char* name;
    Bytes bytes;
    std::int64_t length;
};

TEST(Id3v2Header, LengthOfAWellFormedHeaderOnly)
{
    const HeaderRow rows[] = {
        {"version 4", {'I', 'D', '3', 4, 0, 0, 0, 0, 1, 0x7F}, 255 + 10},
        {"version 2", {'I', 'D', '3', 2, 0, 0, 0, 0, 0, 5}, 15},
        {"version 3, every size bit", {'I', 'D', '3', 3, 0, 0, 0x7F, 0x7F, 0x7F, 0x7F}, (1 << 28) - 1 + 10},
        {"a footer", {'I', 'D', '3', 4, 0, 0x10, 0, 0, 0, 5}, 25},
        {"version 1", {'I', 'D', '3', 1, 0, 0, 0, 0, 0, 5}, 0},
        {"version 5", {'I', 'D', '3', 5, 0, 0, 0, 0, 0, 5}, 0},
        {"revision 255", {'I', 'D', '3', 4, 0xFF, 0, 0, 0, 0, 5}, 0},
        {"the lowest undefined flag", {'I', 'D', '3', 4, 0, 0x01, 0, 0, 0, 5}, 0},
        {"the highest undefined flag", {'I', 'D', '3', 4, 0, 0x08, 0, 0, 0, 5}, 0},
        {"a size byte of 8 bits", {'I', 'D', '3', 4, 0, 0, 0, 0, 0, 0x80}, 0},
        {"cut short", {'I', 'D', '3', 4, 0, 0, 0, 0, 0}, 0},
        {"not ID3", {'I', 'D', '4', 4, 0, 0, 0, 0, 0, 5}, 0},
    };
    for (const HeaderRow& row : rows) {
        EXPECT_EQ(Id3v2TagLength(row.bytes), row.length) << row.name;
    }
}

// A DSDIFF file's first bytes: its form, a PROP chunk of the channel count
// given (none where 0), and an audio chunk of the given kind and size.
Bytes Dsdiff(std::uint16_t channels, const char* audio, std::uint64_t size)
{
    auto chunk = [](const char* id, const Bytes& body) {
        Bytes out(id, id + 4);
        for (int shift = 56; shift >= 0; shift -= 8) {
            out.push_back(static_cast<std::uint8_t>(static_cast<std::uint64_t>(body.size()) >> shift));
        }
        return Joined(out, body);
    };
    Bytes sound{'S', 'N', 'D', ' '};
    sound = Joined(sound, chunk("FS  ", {0, 0x2B, 0x11, 0}));
    if (channels > 0) {
        sound = Joined(sound, chunk("CHNL", {0, static_cast<std::uint8_t>(channels), 'S', 'L', 'F', 'T', 'S',
                                             'R', 'G', 'T'}));
    }
    Bytes form{'F', 'R', 'M', '8', 0, 0, 0, 0, 0, 0, 0, 0, 'D', 'S', 'D', ' '};
    form = Joined(form, chunk("FVER", {1, 5, 0, 0}));
    form = Joined(form, chunk("PROP", sound));
    Bytes head(audio, audio + 4);
    for (int shift = 56; shift >= 0; shift -= 8) {
        head.push_back(static_cast<std::uint8_t>(size >> shift));
    }
    return Joined(form, head);
}

TEST(DsdiffHeader, FramesOfTheDsdChunk)
{
    EXPECT_EQ(DsdiffFrames(Dsdiff(2, "DSD ", 14112)), 7056);
    EXPECT_EQ(DsdiffFrames(Dsdiff(1, "DSD ", 0)), 0);
    EXPECT_EQ(DsdiffFrames(Dsdiff(2, "DST ", 14112)), std::nullopt);
    EXPECT_EQ(DsdiffFrames(Dsdiff(0, "DSD ", 14112)), std::nullopt);
    Bytes aiff = Dsdiff(2, "DSD ", 14112);
    aiff[3] = 'M';
    EXPECT_EQ(DsdiffFrames(aiff), std::nullopt);
    const Bytes cut = Dsdiff(2, "DSD ", 14112);
    EXPECT_EQ(DsdiffFrames({cut.data(), cut.size() - 12}), std::nullopt);
}

}  // namespace
