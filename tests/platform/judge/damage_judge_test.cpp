// The judge of damage, rule by rule: each row a sequence of what a decoder
// reports and the verdict at the end. The judge weighs the errors and is
// asked after every event, as the decoder has it do after every call into
// the libraries.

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
    // The size in a tag leaves out its 10-byte header, so length must be at least 10 or the
    // subtraction wraps. It is split into four groups of 7 bits: Tag(1000) has a body of 990 = 7 *
    // 128 + 94, written as 0, 0, 7, 94.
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
    // Resizing fills the body with zeros up to the full length.
    tag.resize(length);
    return tag;
}

// Takes a by value, so the caller's bytes stay as they were.
Bytes Joined(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The size must not exceed that of bytes. The rows use it to keep only a tag's header, so that the
// tag states more than its packet holds.
Bytes Head(const Bytes& bytes, std::size_t size)
{
    return {bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size)};
}

const Bytes kMp3Frame{0xFF, 0xFB, 0x90, 0x64};  // the start of an MP3 frame

// One step of a row. The kind decides which of the other fields Judge reads, and the rest keep
// their defaults.
struct Event {
    enum Kind { Opened, Packet, Logged, Rejected, Frame, Failed, Ended, Drained, Changed, Beyond };
    Kind kind;
    OpenReport report{};
    // The time of a packet or of a decoded frame; empty where none is known.
    std::optional<std::int64_t> pts = std::nullopt;
    // The packet's byte position in the file, by which the rows place it inside or after a tag;
    // empty where none is known.
    std::optional<std::int64_t> pos = std::nullopt;
    Bytes data = {};
    ErrorSource source = ErrorSource::Audio;
    std::uint64_t errors = 1;
    std::int64_t samples = 0;
};

// The position of the earliest error and the position opening had read to. A counted stream is
// forgiven demuxer errors only if the earliest lies past the second: 5001 against 5000 passes,
// 5000 against 5000 is damage.
Event Opened(ErrorCounts errors, std::int64_t earliest = 0, std::int64_t readTo = 0)
{
    return {.kind = Event::Opened, .report = {errors, earliest, readTo}};
}
// Starts with an MP3 frame header unless told otherwise, so that only rows which pass a tag as
// data meet the rules on tags.
Event Packet(std::optional<std::int64_t> pts, std::optional<std::int64_t> pos, Bytes data = kMp3Frame)
{
    return {.kind = Event::Packet, .pts = pts, .pos = pos, .data = std::move(data)};
}
Event Logged(ErrorSource source = ErrorSource::Audio, std::uint64_t errors = 1)
{
    return {.kind = Event::Logged, .source = source, .errors = errors};
}
Event Frame(std::int64_t samples, std::optional<std::int64_t> pts)
{
    return {.kind = Event::Frame, .pts = pts, .samples = samples};
}
// The kinds that carry no values of their own need just one constant each.
const Event kRejected{.kind = Event::Rejected};
const Event kFailed{.kind = Event::Failed};
const Event kEnded{.kind = Event::Ended};
const Event kDrained{.kind = Event::Drained};
const Event kChanged{.kind = Event::Changed};
const Event kBeyond{.kind = Event::Beyond};

// Errors at open by source: demuxer, audio, another stream, no context.
constexpr ErrorCounts Errors(std::uint64_t demuxer, std::uint64_t audio = 0, std::uint64_t other = 0,
                             std::uint64_t none = 0)
{
    return {demuxer, audio, other, none};
}

// The end is a time counted from the first packet's: with a first pts of 500 and an end of 1000, a
// packet at 1499 is still before the end.
StreamLength Stated(std::int64_t frames, std::optional<std::int64_t> end = std::nullopt)
{
    return {.statedFrames = frames, .statedEnd = end};
}
// An empty count is a counted stream whose length is unknown; with no audio it passes as silence,
// where a known count of 1000 is damage.
StreamLength Counted(std::optional<std::int64_t> frames)
{
    return {.counted = true, .countedFrames = frames};
}
const StreamLength kNoLength{};

// Frames of 100 samples, a pts each, 400 bytes apart from position 1000;
// the first n of a stream.
std::vector<Event> Audio(int n, int first = 0)
{
    // Each packet is followed at once by its own frame. Audio(3) puts its last packet at pts 200
    // and position 1800, which is why the rows go on with Packet(300, 2200).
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

// Spent is the end of a row without damage after which the judge holds the decoder to have nothing
// more to give.
enum Verdict { Fine, Damage, Spent };

// The name also becomes the test's name, so it has to be unique and made of letters and digits.
struct Row {
    std::string name;
    StreamLength length;
    std::vector<Event> events;
    Verdict verdict;
};

// Lets GoogleTest print a failing row by its name instead of its raw bytes.
std::ostream& operator<<(std::ostream& out, const Row& row)
{
    return out << row.name;
}

// Plays a row into a fresh judge, so no state passes from one row to the next.
Verdict Judge(const Row& row)
{
    // The 0 says that samples have no fixed size, so packets count in full.
    DamageJudge judge(row.length, 0);
    for (const Event& e : row.events) {
        switch (e.kind) {
        case Event::Opened: judge.opened(e.report); break;
        case Event::Packet: judge.packetRead({e.pts, e.pos, e.data}); break;
        case Event::Logged: judge.errorsLogged(e.source, e.errors); break;
        case Event::Rejected: judge.dataRejected(); break;
        case Event::Frame: judge.frameDecoded(e.samples, e.pts); break;
        case Event::Failed: judge.decoderFailed(); break;
        case Event::Ended: judge.inputEnded(); break;
        case Event::Drained: judge.decoderDrained(); break;
        case Event::Changed: judge.parametersChanged(); break;
        case Event::Beyond: judge.samplesBeyondAudio(); break;
        }
        // Must come before the question, since damaged() does not weigh what was reported.
        // Weighing after each event also ties an error to the packet read last before it, not to a
        // later one.
        judge.weighErrors();
        // The first damage settles the row, and the events after it are not played.
        if (judge.damaged()) {
            return Damage;
        }
    }
    // Asked only once no event has brought damage, so Damage takes precedence over Spent.
    return judge.decoderSpent() ? Spent : Fine;
}

class DamageJudgeRules : public testing::TestWithParam<Row> {};

TEST_P(DamageJudgeRules, GiveTheVerdict)
{
    EXPECT_EQ(Judge(GetParam()), GetParam().verdict);
}

// Ten packets of audio from 1000, then what follows at position 5000.
const std::int64_t kAfter = 1000 + 10 * 400;

// Many rows come in pairs on either side of a limit. Tag(1000) at 2200 ends at 3200, so a packet
// at 3199 is within the tag and one at 3200 is judged by itself. Tags back to back add up: 45 +
// 5000 bytes from 2200 reach 7245, although the packet holds only the header of the second, so the
// error at 4000 is still inside. Errors in a tag are forgiven only when a packet follows at its
// end; if the input ends first, they count as errors in the tag's packet.
const Row kRows[] = {
    // Which errors count.
    {"ErrorOfTheAudioDecoderIsDamage", Stated(1000), Then(Audio(3), {Logged()}), Damage},
    {"ErrorOfADemuxerIsDamage", Stated(1000),
     Then(Audio(3), {Packet(300, 2200), Logged(ErrorSource::Demuxer)}), Damage},
    {"RejectedDataIsDamage", Stated(1000), Then(Audio(3), {kRejected}), Damage},
    {"ErrorOfAnotherStreamIsNone", Stated(1000), Then(Audio(3), {Logged(ErrorSource::OtherStream)}), Fine},
    {"NoNewErrorsAreNone", Stated(1000),
     Then(Audio(3), {Logged(ErrorSource::Demuxer, 0), Logged(ErrorSource::Audio, 0)}), Fine},
    {"ErrorWithNoContextIsNone", Stated(1000), Then(Audio(3), {Logged(ErrorSource::Unattributed)}), Fine},
    {"ErrorInTheOnlyPacketIsDamage", kNoLength, {Packet(0, 1000), Logged(), kEnded, kDrained}, Damage},

    // Errors at open.
    {"ErrorAtOpenIsDamage", kNoLength, {Opened(Errors(0, 1))}, Damage},
    {"DemuxerErrorAtOpenIsDamage", kNoLength, {Opened(Errors(1), 9000, 5000)}, Damage},
    {"OtherStreamsErrorsAtOpenAreNone", Stated(1000), {Opened(Errors(0, 0, 3, 2)), Packet(0, 1000)}, Fine},
    {"CountedChainForgivesErrorsPastWhereOpeningStopped",
     Counted(1000),
     {Opened(Errors(2), 5001, 5000)},
     Fine},
    {"CountedChainErrorRightWhereOpeningStoppedIsDamage",
     Counted(1000),
     {Opened(Errors(1), 5000, 5000)},
     Damage},
    {"CountedChainWithADecoderErrorAtOpenIsDamage",
     Counted(1000),
     {Opened(Errors(1, 1), 9000, 5000)},
     Damage},
    {"UncountedFileErrorPastWhereOpeningStoppedIsDamage", kNoLength, {Opened(Errors(1), 9000, 5000)}, Damage},

    // The end of a stream.
    {"ErrorAfterAudioEndsAStreamOfNoLength", kNoLength, Then(Audio(3), {Packet(300, 2200), Logged(), kEnded}),
     Fine},
    {"ErrorOnceTheStatedLengthIsDecodedEndsIt", Stated(1000),
     Then(Audio(10), {Packet(1000, kAfter), Logged()}), Fine},
    {"ErrorBeforeTheStatedLengthIsDamage", Stated(1000), Then(Audio(9), {Packet(900, 4600), Logged()}),
     Damage},
    {"DemuxerErrorBeforeTheStatedLengthIsDamage", Stated(1000), Then(Audio(9), {kRejected, kEnded}), Damage},
    {"DemuxerErrorOnceTheStatedLengthIsDecodedEndsIt", Stated(1000), Then(Audio(10), {kRejected, kEnded}),
     Fine},
    {"ErrorInAPacketAtTheStatedEndEndsIt", Stated(1000, 1000),
     Then(Audio(9), {Packet(1000, kAfter), Logged()}), Fine},
    {"ErrorInAPacketOneBeforeTheStatedEndIsDamage", Stated(1000, 1000),
     Then(Audio(9), {Packet(999, kAfter), Logged()}), Damage},
    {"StatedEndCountsFromTheFirstPacket", Stated(1000, 1000),
     Then({Packet(500, 1000), Frame(100, 500)}, {Packet(1499, 1400), Logged()}), Damage},
    {"ErrorInAPacketBeforeTheFirstIsDamage",
     Stated(1000, 300),
     {Packet(500, 1000), Frame(100, 500), Packet(100, 1400), Logged()},
     Damage},
    {"ErrorWithNoTimeBeforeTheStatedLengthIsDamage", Stated(1000, 1000),
     Then(Audio(9), {Packet(std::nullopt, kAfter), Logged()}), Damage},
    {"AudioAfterTheEndIsDamage", kNoLength, Then(Audio(3), {Packet(300, 2200), Logged(), Frame(100, 300)}),
     Damage},
    {"AudioFromBetweenTwoErrorsAfterTheEndIsDamage", kNoLength,
     Then(Audio(3), {Packet(300, 2200), Logged(), Packet(400, 2600), Logged(), Frame(100, 350)}), Damage},
    {"AudioHeldBackFromBeforeTheEndIsNone", kNoLength,
     Then(Audio(3), {Packet(300, 2200), Logged(), Frame(100, 299)}), Fine},
    {"DecoderFailingTwiceAfterTheEndEndsIt", kNoLength, Then(Audio(3), {Packet(300, 2200), kFailed, kFailed}),
     Spent},
    {"DecoderFailingAgainAfterNewInputGoesOn", kNoLength,
     Then(Audio(3), {Packet(300, 2200), kFailed, Packet(400, 2600), kFailed}), Fine},

    // A length and no audio.
    {"StatedLengthAndNoAudioIsDamage", Stated(1000), {kEnded, kDrained}, Damage},
    {"CountedLengthAndNoAudioIsDamage", Counted(1000), {kEnded, kDrained}, Damage},
    {"StatedLengthOfZeroAndNoAudioIsSilence", Stated(0), {kEnded, kDrained}, Fine},
    {"NoLengthAndNoAudioIsSilence", kNoLength, {kEnded, kDrained}, Fine},
    {"UnknownCountAndNoAudioIsSilence", Counted(std::nullopt), {kEnded, kDrained}, Fine},
    {"StatedLengthAndAudioIsFine", Stated(1000), Then(Audio(10), {kEnded, kDrained}), Fine},

    // Whole ID3v2 tags between frames.
    {"ErrorsWithinAWholeTagAreNone", Stated(2000),
     Then(Audio(3), {Packet(300, 2200, Tag(1000)), Logged(), Packet(300, 2700, {}), Logged(),
                     Packet(300, 3200), Frame(100, 300), kEnded}),
     Fine},
    {"ErrorInAPacketAtTheTagsEndIsJudgedAsAnother", Stated(2000),
     Then(Audio(3), {Packet(300, 2200, Tag(1000)), Logged(), Packet(300, 3200), Logged()}), Damage},
    {"ErrorInAPacketOneByteBeforeTheTagsEndIsWithinIt", Stated(2000),
     Then(Audio(3),
          {Packet(300, 2200, Tag(1000)), Packet(300, 3199, {}), Logged(), Packet(300, 3200), kEnded}),
     Fine},
    {"TagsBackToBackAreOne", Stated(2000),
     Then(Audio(3), {Packet(300, 2200, Joined(Tag(45), Head(Tag(5000), 10))), Logged(), Packet(300, 4000),
                     Logged(), Packet(300, 2200 + 5045), Frame(100, 300), kEnded}),
     Fine},
    {"TagEndingAtTheEndOfTheFileIsJudgedAsAnErrorInItsPacket", Stated(2000),
     Then(Audio(3), {Packet(300, 2200, Tag(1000)), Logged(), kEnded}), Damage},
    {"TagEndingAtTheEndOfAStreamOfNoLengthEndsIt", kNoLength,
     Then(Audio(3), {Packet(300, 2200, Tag(1000)), Logged(), kEnded}), Fine},
    {"AudioWithinATagCutShortIsDamage", kNoLength,
     Then(Audio(3), {Packet(300, 2200, Tag(1000)), Logged(), Frame(100, 300), kEnded}), Damage},
    {"AudioBetweenErrorsWithinATagCutShortIsDamage", kNoLength,
     Then(Audio(3),
          {Packet(300, 2200, Tag(1000)), Logged(), Frame(100, 300), Packet(300, 2700, {}), Logged(), kEnded}),
     Damage},
    {"ID3ThatIsNoHeaderIsNoTag", Stated(2000),
     Then(Audio(3), {Packet(300, 2200, {'I', 'D', '3', 5, 0, 0, 0, 0, 0, 0}), Logged()}), Damage},
    {"PacketOfNoPositionIsInNoTag", Stated(2000),
     Then(Audio(3), {Packet(300, 2200, Tag(1000)), Packet(300, std::nullopt), Logged()}), Damage},

    // Parameters and samples.
    {"CodecParametersChangingIsDamage", kNoLength, Then(Audio(3), {kChanged}), Damage},
    {"SamplesNoAudioReachesAreDamage", kNoLength, Then(Audio(3), {kBeyond}), Damage},
};

// The last argument names each test after its row, in place of an index.
INSTANTIATE_TEST_SUITE_P(Rows, DamageJudgeRules, testing::ValuesIn(kRows),
                         [](const testing::TestParamInfo<Row>& row) { return row.param.name; });

TEST(DamageJudge, DecodesAPacketOfFixedSizeSamplesOverItsWholeFrames)
{
    // With frames of 4 bytes, a packet of 10 bytes is decoded over 8, two whole frames, and one of
    // 3 bytes over none. With a size of 0 there is nothing to round to and all 10 count.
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
    // No frame is decoded after this packet, which matters to the verdict: after some audio, an
    // error in a stream of no length could simply be its end.
    judge.packetRead({0, 0, Bytes(8)});
    judge.errorsLogged(ErrorSource::Audio, 1);
    EXPECT_FALSE(judge.damaged());
    EXPECT_FALSE(judge.damaged()) << "asked again";
    judge.weighErrors();
    EXPECT_TRUE(judge.damaged()) << "an error before any audio is damage";
}

// A decoder that fails twice with no new input between is spent. Packets of 3 bytes hold no whole
// frame of 4, so the second one does not count as input and the second failure follows directly on
// the first.
TEST(DamageJudge, APacketOfPartOfAFrameIsNoNewInput)
{
    DamageJudge pcm(kNoLength, 4);
    pcm.packetRead({0, 0, Bytes(8)});
    // The first packet's 8 bytes are two frames of 4. With this audio decoded, the failure that
    // follows can be taken as the end of a stream of no length, and no damage is expected.
    pcm.frameDecoded(2, 0);
    pcm.packetRead({2, 8, Bytes(3)});
    pcm.decoderFailed();
    pcm.weighErrors();
    EXPECT_FALSE(pcm.damaged());
    pcm.packetRead({2, 11, Bytes(3)});
    pcm.decoderFailed();
    EXPECT_TRUE(pcm.decoderSpent());
}

}  // namespace
