// The audio file service: formats, lengths, channel names and reads.

#include "base/ChannelPosition.h"
#include "services/ExtAudioFile.h"
#include "support/Fixtures.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <thread>

using namespace fixtures;

namespace {

// Opens an audio file through the ExtAudioFile calls for the length of a scope and gives the tests
// below their way through the service. The constructor keeps the open's status instead of checking
// it, so a test can expect a failure as well as a success. After a good open, the format, length
// and positions can be asked at once, but useFloat() has to come before readAll(), since a read
// without a client format fails. The tests write or encode their input into a temporary directory,
// open it here and compare what comes back with the samples, counts or statuses they expect.
struct File {
    ExtAudioFileRef ref = nullptr;
    AudioStatus openStatus = 0;

    explicit File(const std::filesystem::path& path)
    {
        CFURLRef url =
            CFURLCreateWithFileSystemPath(kCFAllocatorDefault, path.string(), kCFURLPOSIXPathStyle, false);
        openStatus = ExtAudioFileOpenURL(url, &ref);
        // The create call hands over a reference of its own, so it is released here whether or not
        // the open succeeded.
        CFRelease(url);
    }
    // Runs after a failed open too. The null that ref starts with is what is disposed of then,
    // unless the open has stored something else.
    ~File() { ExtAudioFileDispose(ref); }

    AudioStreamBasicDescription format() const
    {
        AudioStreamBasicDescription format{};
        std::uint32_t size = sizeof format;
        // EXPECT and not ASSERT, as a fatal assertion can only be used in a function returning
        // void. After a failure the caller goes on with the value set before the call.
        EXPECT_EQ(ExtAudioFileGetProperty(ref, kExtAudioFileProperty_FileDataFormat, &size, &format), 0);
        return format;
    }

    std::int64_t length() const
    {
        // Minus one is no possible length, so a query that leaves it alone cannot pass for a file
        // of 0 frames, which one test expects.
        std::int64_t frames = -1;
        std::uint32_t size = sizeof frames;
        EXPECT_EQ(ExtAudioFileGetProperty(ref, kExtAudioFileProperty_FileLengthFrames, &size, &frames), 0);
        return frames;
    }

    std::vector<ChannelPosition> positions() const
    {
        // One entry for each channel of the file. The property takes its size in bytes, so the
        // count is multiplied by the entry size.
        std::vector<ChannelPosition> positions(format().mChannelsPerFrame);
        std::uint32_t size = static_cast<std::uint32_t>(positions.size() * sizeof(ChannelPosition));
        EXPECT_EQ(
            ExtAudioFileGetProperty(ref, kExtAudioFileProperty_ChannelPositions, &size, positions.data()), 0);
        return positions;
    }

    // Hands the file's own format back as the client format. Rate and channel count therefore
    // match the file, and samples come out as interleaved floats without conversion by the caller.
    AudioStatus useFloat() const
    {
        const AudioStreamBasicDescription client = format();
        return ExtAudioFileSetProperty(ref, kExtAudioFileProperty_ClientDataFormat, sizeof client, &client);
    }

    // Reads to the end in pieces of the given size; returns the frames read.
    std::vector<float> readAll(std::uint32_t piece, AudioStatus* status) const
    {
        const std::uint32_t channels = format().mChannelsPerFrame;
        std::vector<float> all;
        // Room for piece frames of interleaved samples: 4096 stereo frames take 8192 floats,
        // stated to the read as 32768 bytes. The vector returned holds samples too, so its size is
        // divided by the channels to get frames.
        std::vector<float> buffer(std::size_t{piece} * channels);
        for (;;) {
            // The read overwrites both the frame count and the byte size with what it delivered,
            // so both are set afresh each round. Otherwise one short read would shrink the ones
            // after it.
            std::uint32_t frames = piece;
            AudioBufferList list{1,
                                 {{channels, static_cast<std::uint32_t>(buffer.size() * 4), buffer.data()}}};
            *status = ExtAudioFileRead(ref, &frames, &list);
            // Zero frames with status 0 is the end of the file, any other status a failure. Both
            // return the samples gathered so far, so only the status tells a whole file from a
            // broken one.
            if (*status != 0 || frames == 0) {
                return all;
            }
            EXPECT_EQ(list.mBuffers[0].mDataByteSize, frames * 4 * channels);
            all.insert(all.end(), buffer.begin(), buffer.begin() + std::size_t{frames} * channels);
        }
    }
};

// GoogleTest builds a new fixture for each test, so each has its own TempDir object to write its
// files through.
class AudioFileTest : public ::testing::Test {
protected:
    TempDir dir_;
};

TEST_F(AudioFileTest, ReadsWavFramesExactlyInAnyPieces)
{
    const auto samples = Interleave({Sine(440, 0.5, 1.0, 44100), Sine(660, 0.25, 1.0, 44100)});
    WriteWav(dir_.file("a.wav"), 44100, 2, samples);
    // One frame at a time, a size that does not divide the length (44100 is 44 pieces of 1000 and
    // one of 100), and a size larger than the whole file.
    for (const std::uint32_t piece : {1u, 1000u, 100000u}) {
        // Opened again for each size, because readAll() leaves the previous file at its end.
        File file(dir_.file("a.wav"));
        ASSERT_EQ(file.openStatus, 0);
        EXPECT_EQ(file.format().mSampleRate, 44100.0);
        EXPECT_EQ(file.format().mChannelsPerFrame, 2u);
        EXPECT_EQ(file.length(), 44100);
        ASSERT_EQ(file.useFloat(), 0);
        // Starts as a failure, so the check below passes only if readAll() has stored a status.
        AudioStatus status = -1;
        EXPECT_EQ(file.readAll(piece, &status), samples) << "pieces of " << piece;
        EXPECT_EQ(status, 0);
    }
}

// A read asked for more frames than its buffer's byte size holds delivers
// what fits, and the next read goes on from there.
TEST_F(AudioFileTest, ReadDeliversWhatTheBufferHolds)
{
    const auto samples = Sine(440, 0.5, 0.1, 44100);
    WriteWav(dir_.file("a.wav"), 44100, 1, samples);
    File file(dir_.file("a.wav"));
    ASSERT_EQ(file.openStatus, 0);
    ASSERT_EQ(file.useFloat(), 0);
    // Outside the sine's range of -0.5 to 0.5, so no sample can be mistaken for a place that was
    // not written.
    constexpr float kUntouched = 7.0f;
    std::vector<float> buffer(1000, kUntouched);
    for (const std::size_t first : {0u, 100u}) {
        std::uint32_t frames = 1000;
        // The list states 400 bytes, which is 100 mono floats, while 1000 frames are asked for and
        // the vector has room for them. A read that went by the frame count would overwrite the
        // markers, where the count below shows it, and not run past the buffer.
        AudioBufferList list{1, {{1, 100 * 4, buffer.data()}}};
        ASSERT_EQ(ExtAudioFileRead(file.ref, &frames, &list), 0);
        EXPECT_EQ(frames, 100u);
        EXPECT_EQ(list.mBuffers[0].mDataByteSize, 400u);
        // The second round expects samples 100 to 199: the frames that did not fit the first time
        // are neither lost nor skipped.
        EXPECT_TRUE(std::equal(buffer.begin(), buffer.begin() + 100, samples.begin() + first));
        EXPECT_EQ(std::count(buffer.begin() + 100, buffer.end(), kUntouched), 900);
    }
}

TEST_F(AudioFileTest, ClientFormatMustBeInterleavedFloatOfTheFile)
{
    WriteWav(dir_.file("a.wav"), 48000, 2, std::vector<float>(2000));
    File file(dir_.file("a.wav"));
    ASSERT_EQ(file.openStatus, 0);

    std::uint32_t frames = 10;
    std::vector<float> buffer(20);
    // Ten stereo frames of floats are 80 bytes, so the buffer fits the request and the unset
    // client format is what is left to refuse.
    AudioBufferList list{1, {{2, 80, buffer.data()}}};
    EXPECT_NE(ExtAudioFileRead(file.ref, &frames, &list), 0) << "read before the client format is set";

    const auto good = file.format();
    auto integer = good;
    // Replacing the flags drops the float flag, which makes this a request for 16-bit integers.
    integer.mFormatFlags = kAudioFormatFlagIsPacked;
    integer.mBitsPerChannel = 16;
    auto otherRate = good;
    otherRate.mSampleRate = 44100;
    auto otherChannels = good;
    otherChannels.mChannelsPerFrame = 1;
    // A mono float frame is 4 bytes. With the sizes adjusted the description agrees with itself,
    // and only its difference from the file is left to refuse.
    otherChannels.mBytesPerFrame = otherChannels.mBytesPerPacket = 4;
    for (const auto& client : {integer, otherRate, otherChannels}) {
        EXPECT_NE(
            ExtAudioFileSetProperty(file.ref, kExtAudioFileProperty_ClientDataFormat, sizeof client, &client),
            0);
    }
    // Set last, on the same file: the refused formats before it must not keep the right one from
    // being accepted.
    EXPECT_EQ(ExtAudioFileSetProperty(file.ref, kExtAudioFileProperty_ClientDataFormat, sizeof good, &good),
              0);
}

TEST_F(AudioFileTest, ChannelsAreNamedOnlyWhereTheFileNamesThem)
{
    const std::vector<float> frames(6 * 100);
    WriteWav(dir_.file("plain.wav"), 48000, 6, frames);
    // The mask has six bits set, as many as the file has channels. The plain file is written
    // without one.
    WriteWav(dir_.file("named.wav"), 48000, 6, frames, {SampleFormat::Int16, 0x60F});
    File plain(dir_.file("plain.wav"));
    File named(dir_.file("named.wav"));
    ASSERT_EQ(plain.openStatus, 0);
    ASSERT_EQ(named.openStatus, 0);
    // Six channels alone are not taken for a 5.1 layout; without names from the file each one
    // stays Unknown.
    EXPECT_EQ(plain.positions(), std::vector<ChannelPosition>(6, ChannelPosition::Unknown));
    using P = ChannelPosition;
    EXPECT_EQ(named.positions(), (std::vector<P>{P::FrontLeft, P::FrontRight, P::FrontCenter, P::LowFrequency,
                                                 P::SideLeft, P::SideRight}));
}

// Lengths the libraries only estimate from the bit rate are counted.
TEST_F(AudioFileTest, EstimatedLengthsAreCountedFromThePackets)
{
    const auto source = dir_.file("source.wav");
    // Six loud seconds, then six nearly silent ones: a bit rate taken from the start does not hold
    // for the rest, so a length worked out from it would be wrong.
    auto loudThenQuiet = Sine(1000, 0.9, 6.0, 44100);
    const auto quiet = Sine(1000, 0.001, 6.0, 44100);
    loudThenQuiet.insert(loudThenQuiet.end(), quiet.begin(), quiet.end());
    WriteWav(source, 44100, 1, loudThenQuiet);
    const struct {
        const char* name;
        // The MP3 is written at variable quality without the Xing header that would state its
        // frame count, and ADTS has no field for a total length.
        const char* options;
    } cases[] = {{"noxing.mp3", "-c:a libmp3lame -q:a 2 -write_xing 0"}, {"raw.aac", "-c:a aac -f adts"}};
    for (const auto& c : cases) {
        const auto encoded = dir_.file(c.name);
        ASSERT_EQ(RunShell("ffmpeg -nostdin -v error -y -i " + Quoted(source) + " " + c.options + " " +
                           Quoted(encoded)),
                  0);
        File file(encoded);
        ASSERT_EQ(file.openStatus, 0);
        ASSERT_EQ(file.useFloat(), 0);
        AudioStatus status = -1;
        const auto decoded = file.readAll(65536, &status);
        EXPECT_EQ(status, 0);
        // Compared with the decoded count and not with the source's 529200 samples, since lossy
        // encoders may pad the sound. The file is mono, so samples and frames are the same number.
        EXPECT_EQ(file.length(), static_cast<std::int64_t>(decoded.size())) << c.name;
    }
}

// Through a FIFO a WAV file has the length its header states, which FFmpeg
// does not take from it where it cannot see the file's size; raw ADTS states
// none. Both read whole.
TEST_F(AudioFileTest, StreamThatCannotSeekHasTheLengthItsHeaderStates)
{
    const auto samples = Sine(440, 0.5, 1.0, 48000);
    WriteWav(dir_.file("a.wav"), 48000, 1, samples);
    ASSERT_EQ(RunShell("ffmpeg -nostdin -v error -y -i " + Quoted(dir_.file("a.wav")) + " -f adts " +
                       Quoted(dir_.file("a.aac"))),
              0);
    const auto fifo = dir_.file("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const struct {
        const char* name;
        std::int64_t length;
    } cases[] = {{"a.wav", 48000}, {"a.aac", 0}};
    for (const auto& c : cases) {
        const std::string name = c.name;
        const std::int64_t length = c.length;
        // The writer blocks until the FIFO is opened, and is joined on every path.
        std::thread writer([&] { RunShell("cat " + Quoted(dir_.file(name)) + " > " + Quoted(fifo)); });
        {
            File file(fifo);
            // An ASSERT would return from the test before the join, and destroying a thread that
            // is still joinable ends the process.
            EXPECT_EQ(file.openStatus, 0) << name;
            if (file.openStatus == 0 && file.useFloat() == 0) {
                EXPECT_EQ(file.length(), length) << name;
                AudioStatus status = -1;
                const auto read = file.readAll(4096, &status);
                EXPECT_EQ(status, 0) << name;
                if (length > 0) {
                    EXPECT_EQ(read, samples);
                } else {
                    // AAC is lossy and may pad, so the samples cannot be compared. More than 24000
                    // of them shows that the read did not stop early.
                    EXPECT_GT(read.size(), samples.size() / 2) << name;
                }
            }
        }
        // The file's scope has ended by now. Were it still open after a read that stopped early,
        // cat could block on a full FIFO and this join would wait for good.
        writer.join();
    }
}

// Damage in the middle of the data, or three quarters in, where a FLAC
// decoder conceals it and only its log tells: the decoder logs it on the
// thread that reads the file, where it is counted, as it decodes on no
// other.
TEST_F(AudioFileTest, DamagedDataFailsTheRead)
{
    const auto source = dir_.file("source.wav");
    WriteWav(source, 44100, 2, Interleave({Sine(440, 0.5, 6.0, 44100), Sine(550, 0.5, 6.0, 44100)}));
    for (const auto& [name, quarters] :
         {std::pair{"damaged.flac", 2}, std::pair{"damaged.mp3", 2}, std::pair{"damaged-late.flac", 3}}) {
        const auto encoded = dir_.file(name);
        ASSERT_EQ(RunShell("ffmpeg -nostdin -v error -y -i " + Quoted(source) + " " + Quoted(encoded)), 0);
        // Scribble over the audio data.
        std::FILE* f = std::fopen(encoded.c_str(), "r+b");
        ASSERT_NE(f, nullptr);
        // The offset is a share of the encoded size: 3 quarters of 400000 bytes is 300000. The
        // file was opened for update, so everything outside the overwritten bytes stays as
        // encoded.
        std::fseek(f, static_cast<long>(std::filesystem::file_size(encoded) * quarters / 4), SEEK_SET);
        for (int i = 0; i < 4096; ++i) {
            // As 7919 is odd, the low byte runs through all 256 values before it repeats: 0, 239,
            // 222 and so on, 16 rounds in 4096 bytes.
            std::fputc((i * 7919) & 0xFF, f);
        }
        std::fclose(f);

        File file(encoded);
        // The start of the file is untouched, so it has to open; the damage is to show only in the
        // read.
        ASSERT_EQ(file.openStatus, 0) << name;
        ASSERT_EQ(file.useFloat(), 0);
        AudioStatus status = 0;
        file.readAll(4096, &status);
        EXPECT_EQ(status, kAudioFileErr_DamagedData) << name;
    }
}

// Monkey's Audio files of 181 bytes to 8 KB whose headers state frames of
// hundreds of megabytes to gigabytes, found by fuzzing: the libraries would
// allocate the frames before reading them (up to 4 GB) and two would read as
// figures; refused, each fails as out of memory.
TEST_F(AudioFileTest, FramesStatedInGigabytesAreRefused)
{
    int tried = 0;
    for (const auto& entry : std::filesystem::directory_iterator(QUORL_FUZZ_REGRESSIONS)) {
        if (!entry.path().filename().string().starts_with("ape-")) {
            continue;
        }
        ++tried;
        File file(entry.path());
        AudioStatus status = file.openStatus;
        // The refusal may come at the open or during the read. Either way the same variable ends
        // up with the status to check.
        if (status == 0) {
            ASSERT_EQ(file.useFloat(), 0);
            file.readAll(4096, &status);
        }
        EXPECT_EQ(status, kAudioErr_OutOfMemory) << entry.path();
    }
    // Without this the test would pass with no matching files in the directory, having checked
    // nothing.
    EXPECT_GE(tried, 8);
}

// Each reason a file cannot be opened has a status of its own, and the
// layer tells which reason it names.
TEST_F(AudioFileTest, FilesThatCannotBeOpenedSayWhy)
{
    std::ofstream(dir_.file("empty.wav"));
    std::ofstream(dir_.file("text.wav")) << "This is not audio at all, just some words.\n";
    // FFmpeg takes this one for MP3 by its name alone, and its MP3 demuxer
    // then fails to open it.
    std::ofstream(dir_.file("text.mp3")) << "This is not audio at all, just some words.\n";
    WriteWav(dir_.file("a.wav"), 48000, 1, std::vector<float>(4800));
    std::filesystem::create_directory(dir_.file("folder.wav"));
    // A valid container with a picture stream and no sound, so NotAudio also covers files that
    // FFmpeg can read but that hold no audio.
    const auto video = dir_.file("video.mp4");
    ASSERT_EQ(RunShell("ffmpeg -nostdin -v error -y -f lavfi -i color=c=red:size=32x32:duration=1 " +
                       Quoted(video)),
              0);
    struct Case {
        std::filesystem::path path;
        AudioStatus status;
        StatusKind kind;
    };
    // The second path goes through a regular file as if it were a folder, and is expected to count
    // as missing like the first.
    std::vector<Case> cases = {
        {dir_.file("missing.wav"), kAudioFileErr_NoSuchFile, StatusKind::NoSuchFile},
        {dir_.file("a.wav") / "inside.wav", kAudioFileErr_NoSuchFile, StatusKind::NoSuchFile},
        {dir_.file("folder.wav"), kAudioFileErr_IsDirectory, StatusKind::IsDirectory},
        {dir_.file("empty.wav"), kAudioFileErr_NotAudio, StatusKind::NotAudio},
        {dir_.file("text.wav"), kAudioFileErr_NotAudio, StatusKind::NotAudio},
        {dir_.file("text.mp3"), kAudioFileErr_NotAudio, StatusKind::NotAudio},
        {video, kAudioFileErr_NotAudio, StatusKind::NotAudio}};
    // Root reads a file whatever its mode.
    if (::geteuid() != 0) {
        WriteWav(dir_.file("locked.wav"), 48000, 1, std::vector<float>(4800));
        std::filesystem::permissions(dir_.file("locked.wav"), std::filesystem::perms::none);
        cases.push_back(
            {dir_.file("locked.wav"), kAudioFileErr_PermissionDenied, StatusKind::PermissionDenied});
    }
    for (const auto& c : cases) {
        File file(c.path);
        EXPECT_EQ(file.openStatus, c.status) << c.path;
        // Checks the second half of the way: the status just returned has to be translated into
        // the matching kind.
        EXPECT_EQ(DescribeStatus(file.openStatus).kind, c.kind) << c.path;
    }
}

// Concatenated ADTS whose channels change: channels that were there before
// carry on in their places and the others fall silent; a channel that was
// not there fails the read.
// Of several audio streams, the one FFmpeg's command line takes: what the
// container says of each reaches the choice (StreamChoiceTest has the rule).
// Streams of 1, 2 and 6 channels tell the choice apart.
TEST_F(AudioFileTest, TheStreamChosenIsTheOneFfmpegTakes)
{
    // Without default flags the 5.1 stream is expected, but a default mono or stereo stream goes
    // before it. In the last case the 5.1 stream is the default and starts 30 seconds in, and the
    // stereo stream is expected all the same.
    const struct {
        const char* name;
        const char* late;      // the input offset of the 5.1 stream
        const char* defaults;  // the default flags of the mono, stereo and 5.1 streams
        std::uint32_t channels;
    } cases[] = {
        {"none.mkv", "0", "0 0 0", 6},
        {"mono.mkv", "0", "default 0 0", 1},
        {"stereo.mkv", "0", "0 default 0", 2},
        {"late.mkv", "30", "0 0 default", 2},
    };
    for (const auto& c : cases) {
        std::string flags;
        int index = 0;
        // Cuts the list at its spaces and numbers the pieces, so "0 default 0" gives 0, default
        // and 0 for audio streams 0, 1 and 2. The step passes over a space only if there is one,
        // so after the last piece the pointer stands on the terminator and the loop ends.
        for (const char* flag = c.defaults; *flag;) {
            const std::size_t length = std::strcspn(flag, " ");
            flags += " -disposition:a:" + std::to_string(index++) + " " + std::string(flag, length);
            flag += length + (flag[length] == ' ');
        }
        // The first two inputs last 32 seconds and the third 2, so the 5.1 stream delayed by 30
        // seconds ends together with the others.
        ASSERT_EQ(
            RunShell("ffmpeg -nostdin -v error -y -f lavfi -i sine=d=32:r=8000 -f lavfi -i sine=d=32:r=8000 "
                     "-itsoffset " +
                     std::string(c.late) +
                     " -f lavfi -i sine=d=2:r=8000 -filter_complex "
                     "'[1]aformat=channel_layouts=stereo[s];[2]aformat=channel_layouts=5.1[p]' "
                     "-map 0 -map '[s]' -map '[p]' -c:a flac" +
                     flags + " " + Quoted(dir_.file(c.name))),
            0);
        const File file(dir_.file(c.name));
        ASSERT_EQ(file.openStatus, 0) << c.name;
        EXPECT_EQ(file.format().mChannelsPerFrame, c.channels) << c.name;
    }
}

TEST_F(AudioFileTest, ALayoutThatChangesIsNeverRemixed)
{
    const auto encode = [&](const char* name, const char* layout) {
        return RunShell(
            "ffmpeg -nostdin -v error -y -f lavfi -i sine=f=440:d=2:r=48000 -af "
            "aformat=channel_layouts=" +
            std::string(layout) + " -c:a aac -f adts " + Quoted(dir_.file(name)));
    };
    ASSERT_EQ(encode("surround.aac", "5.1"), 0);
    ASSERT_EQ(encode("stereo.aac", "stereo"), 0);
    // Each ADTS frame carries its own header, so two files joined end to end are still one stream,
    // whose channel count changes at the seam.
    ASSERT_EQ(RunShell("cat " + Quoted(dir_.file("surround.aac")) + " " + Quoted(dir_.file("stereo.aac")) +
                       " > " + Quoted(dir_.file("fewer.aac"))),
              0);
    ASSERT_EQ(RunShell("cat " + Quoted(dir_.file("stereo.aac")) + " " + Quoted(dir_.file("surround.aac")) +
                       " > " + Quoted(dir_.file("more.aac"))),
              0);
    std::size_t surroundFrames = 0;
    {
        File surround(dir_.file("surround.aac"));
        ASSERT_EQ(surround.openStatus, 0);
        ASSERT_EQ(surround.useFloat(), 0);
        AudioStatus status = -1;
        // Counted by decoding the 5.1 file alone, as the encoder may pad it beyond its 96000
        // source frames. This is where the stereo part is taken to begin in the joined file.
        surroundFrames = surround.readAll(4096, &status).size() / 6;
        ASSERT_EQ(status, 0);
    }

    File fewer(dir_.file("fewer.aac"));
    ASSERT_EQ(fewer.openStatus, 0);
    // The format is that of the beginning and stays so for the whole file; the stereo part is
    // delivered in frames of six as well.
    ASSERT_EQ(fewer.format().mChannelsPerFrame, 6u);
    ASSERT_EQ(fewer.useFloat(), 0);
    AudioStatus status = -1;
    const auto frames = fewer.readAll(4096, &status);
    ASSERT_EQ(status, 0);
    // The stereo part lasts about 96000 frames. Asking for more than half of them proves that the
    // read went past the seam and that the loop below has something to look at.
    ASSERT_GT(frames.size() / 6, surroundFrames + 48000);
    float front = 0.0f;
    float others = 0.0f;
    for (std::size_t frame = surroundFrames; frame < frames.size() / 6; ++frame) {
        // Channels 0 and 1 are the front pair that both layouts have; channels 2 to 5 are missing
        // from the stereo part. The peaks are kept apart because the first must carry sound and
        // the second must be exactly zero.
        front = std::max({front, std::fabs(frames[frame * 6]), std::fabs(frames[frame * 6 + 1])});
        for (std::size_t channel = 2; channel < 6; ++channel) {
            others = std::max(others, std::fabs(frames[frame * 6 + channel]));
        }
    }
    EXPECT_GT(front, 0.05f);
    EXPECT_EQ(others, 0.0f);

    File more(dir_.file("more.aac"));
    ASSERT_EQ(more.openStatus, 0);
    ASSERT_EQ(more.useFloat(), 0);
    more.readAll(4096, &status);
    // Here the stereo part comes first, so the 5.1 frames bring channels that have no place in the
    // format already given.
    EXPECT_EQ(status, kAudioFileErr_LayoutChanged);
}

}  // namespace

// Infinities, NaNs and magnitudes of 2^64 and more are damage, not audio.
TEST_F(AudioFileTest, SamplesThatCannotBeAudioFailTheRead)
{
    struct SampleCase {
        const char* name;
        float value;
        bool reads;
    };
    // The largest float under 2^64, which is 2^64 - 2^40. It sets the limit to the very next
    // value: this one reads and 2^64 does not.
    const float below = std::nextafter(0x1p64f, 0.0f);
    for (const auto [name, value, reads] :
         {SampleCase{"nan", NAN, false}, SampleCase{"inf", INFINITY, false},
          SampleCase{"minus inf", -INFINITY, false},
          SampleCase{"largest", std::numeric_limits<float>::max(), false}, SampleCase{"2^64", 0x1p64f, false},
          SampleCase{"minus 2^64", -0x1p64f, false}, SampleCase{"below 2^64", below, true},
          SampleCase{"minus below 2^64", -below, true}}) {
        auto samples = Sine(440, 0.5, 2.0, 48000);
        // Index 48003 of 96000 samples: in reads of 1000 it is the fourth sample of the 49th
        // piece, so the check has to work well into the file and not only at its start.
        samples[samples.size() / 2 + 3] = value;
        const auto path = dir_.file("odd.wav");
        WriteWav(path, 48000, 1, samples);
        File file(path);
        ASSERT_EQ(file.openStatus, 0) << name;
        ASSERT_EQ(file.useFloat(), 0);
        AudioStatus status = 0;
        const auto read = file.readAll(1000, &status);
        EXPECT_EQ(status, reads ? 0 : kAudioFileErr_DamagedData) << name;
        if (reads) {
            // The odd value itself has to come back unchanged, neither clipped nor scaled.
            EXPECT_EQ(read, samples) << name;
        }
    }
}
