// Every step of a measurement that can fail, made to fail in turn: the
// measurement returns that step's status, leaves its outputs untouched and
// releases everything it had acquired, in the order of release. Through
// quorl's entry (ExtAudioReader), and through the report's
// (MeasureProgramme), whose pass does more.
//
// The linker routes the calls named in CMakeLists.txt through the __wrap_
// functions below (its --wrap option); each forwards to the real call unless
// the fault under test names it.

#include "engine/ProgrammeMeasurement.h"
#include "services/AudioConverter.h"
#include "services/ExtAudioFile.h"
#include "services/NotificationCenter.h"
#include "support/Fixtures.h"
#include "support/Measure.h"

#include <ebur128.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <new>
#include <string>
#include <vector>

using namespace fixtures;

extern "C" {
AudioStatus __real_ExtAudioFileOpenURL(CFURLRef, ExtAudioFileRef*);
AudioStatus __real_ExtAudioFileGetProperty(ExtAudioFileRef, ExtAudioFilePropertyID, std::uint32_t*, void*);
AudioStatus __real_ExtAudioFileSetProperty(ExtAudioFileRef, ExtAudioFilePropertyID, std::uint32_t,
                                           const void*);
AudioStatus __real_ExtAudioFileRead(ExtAudioFileRef, std::uint32_t*, AudioBufferList*);
AudioStatus __real_ExtAudioFileDispose(ExtAudioFileRef);
AudioStatus __real_AudioConverterNew(const AudioStreamBasicDescription*, const AudioStreamBasicDescription*,
                                     AudioConverterRef*);
AudioStatus __real_AudioConverterGetProperty(AudioConverterRef, AudioConverterPropertyID, std::uint32_t*,
                                             void*);
AudioStatus __real_AudioConverterFillComplexBuffer(AudioConverterRef, AudioConverterComplexInputDataProc,
                                                   void*, std::uint32_t*, AudioBufferList*,
                                                   AudioStreamPacketDescription*);
AudioStatus __real_AudioConverterDispose(AudioConverterRef);
void* __real__Znwm(std::size_t);
void* __real__Znam(std::size_t);
void* __real_malloc(std::size_t);
void* __real_realloc(void*, std::size_t);
void __real_free(void*);
ebur128_state* __real_ebur128_init(unsigned int, unsigned long, int);
int __real_ebur128_set_channel(ebur128_state*, unsigned int, int);
int __real_ebur128_add_frames_float(ebur128_state*, const float*, std::size_t);
int __real_ebur128_loudness_window(ebur128_state*, unsigned long, double*);
int __real_ebur128_loudness_global(ebur128_state*, double*);
void __real_ebur128_destroy(ebur128_state**);
}

namespace {

// The status the platform calls fail with.
constexpr AudioStatus kInjected = FourCharCode("flt!");

// The calls a fault can name. Property reads are told apart by property.
enum class Call {
    Open,
    GetFileFormat,
    GetChannelPositions,
    GetLength,
    GetNames,
    GetTracks,  // the file's tracks, and where the frames read lay
    SetClientFormat,
    Read,
    ConverterNew,
    CalculateInputSize,
    CurrentInputFormat,
    Fill,
    Malloc,
    Realloc,
    MeterInit,
    SetChannel,
    AddFrames,
    LoudnessWindow,
    LoudnessGlobal,
    New,  // operator new, which only the platform layer calls, of an object or an array
    Count
};

enum class Resource { File, Converter, OutputBuffer, InputBuffer, Meter, Series, RangeLevels, Peaks };

// Ways the input can reach the converter that are odd, and no failure.
enum class Oddity {
    None,
    // The input procedure supplies twice the frames the converter asks for.
    AsksForMore,
    // The input procedure reports three frames more than its bytes hold.
    ClaimsMore,
    // The converter is told that 1000 frames of input are all a fill needs,
    // and asks the callback for more than its input buffer holds.
    SmallInputBuffer,
};

// State shared with the wrappers. Plain values only: malloc is wrapped, and
// may be called before anything is constructed.
struct Injector {
    bool armed = false;  // only calls inside the measurement count
    Call faultCall = Call::Count;
    int faultOn = 0;  // fail the nth call of faultCall; 0: none
    bool injected = false;
    int calls[static_cast<int>(Call::Count)] = {};
    int blocksGrown = 0;          // reallocs of nothing: new blocks
    std::size_t outputBytes = 0;  // the size of the output buffer
    Oddity oddity = Oddity::None;
    int pullingFills = 0;           // fills that called the input procedure
    int invalidInputSizeFills = 0;  // fills that reported kAudioConverterErr_InvalidInputSize

    // What the measurement holds, and the order it let go of it in.
    static constexpr int kMaxHeld = 16;
    const void* held[kMaxHeld] = {};
    Resource heldAs[kMaxHeld] = {};
    int heldCount = 0;
    Resource acquired[kMaxHeld] = {};
    int acquiredCount = 0;
    Resource released[kMaxHeld] = {};
    int releasedCount = 0;
};
Injector injector;

// Counts a call of the measurement, and returns true, marking the fault as
// injected, when it is the call the fault names.
bool InjectFault(Call call)
{
    if (!injector.armed) {
        return false;
    }
    if (++injector.calls[static_cast<int>(call)] == injector.faultOn && call == injector.faultCall) {
        injector.injected = true;
        return true;
    }
    return false;
}

void Acquired(const void* handle, Resource as)
{
    if (!injector.armed || !handle || injector.heldCount == Injector::kMaxHeld) {
        return;
    }
    injector.held[injector.heldCount] = handle;
    injector.heldAs[injector.heldCount++] = as;
    injector.acquired[injector.acquiredCount++] = as;
}

// A block realloc moved keeps its place among what is held.
void Moved(const void* from, const void* to)
{
    for (int i = 0; i < injector.heldCount; ++i) {
        if (injector.held[i] == from) {
            injector.held[i] = to;
            return;
        }
    }
}

void Released(const void* handle)
{
    for (int i = 0; i < injector.heldCount; ++i) {
        if (injector.held[i] == handle) {
            if (injector.releasedCount < Injector::kMaxHeld) {
                injector.released[injector.releasedCount++] = injector.heldAs[i];
            }
            injector.held[i] = injector.held[injector.heldCount - 1];
            injector.heldAs[i] = injector.heldAs[--injector.heldCount];
            return;
        }
    }
}

}  // namespace

extern "C" {

AudioStatus __wrap_ExtAudioFileOpenURL(CFURLRef url, ExtAudioFileRef* out)
{
    if (InjectFault(Call::Open)) {
        return kInjected;
    }
    const AudioStatus err = __real_ExtAudioFileOpenURL(url, out);
    if (err == 0) {
        Acquired(*out, Resource::File);
    }
    return err;
}

AudioStatus __wrap_ExtAudioFileGetProperty(ExtAudioFileRef file, ExtAudioFilePropertyID id,
                                           std::uint32_t* size, void* data)
{
    const Call call = id == kExtAudioFileProperty_FileDataFormat     ? Call::GetFileFormat
                      : id == kExtAudioFileProperty_ChannelPositions ? Call::GetChannelPositions
                      : id == kExtAudioFileProperty_FileLengthFrames ? Call::GetLength
                      : id == kExtAudioFileProperty_FileTracks || id == kExtAudioFileProperty_SelectionSpan
                          ? Call::GetTracks
                          : Call::GetNames;
    return InjectFault(call) ? kInjected : __real_ExtAudioFileGetProperty(file, id, size, data);
}

AudioStatus __wrap_ExtAudioFileSetProperty(ExtAudioFileRef file, ExtAudioFilePropertyID id,
                                           std::uint32_t size, const void* data)
{
    return InjectFault(Call::SetClientFormat) ? kInjected
                                              : __real_ExtAudioFileSetProperty(file, id, size, data);
}

AudioStatus __wrap_ExtAudioFileRead(ExtAudioFileRef file, std::uint32_t* frames, AudioBufferList* data)
{
    return InjectFault(Call::Read) ? kInjected : __real_ExtAudioFileRead(file, frames, data);
}

AudioStatus __wrap_ExtAudioFileDispose(ExtAudioFileRef file)
{
    Released(file);
    return __real_ExtAudioFileDispose(file);
}

AudioStatus __wrap_AudioConverterNew(const AudioStreamBasicDescription* from,
                                     const AudioStreamBasicDescription* to, AudioConverterRef* out)
{
    if (InjectFault(Call::ConverterNew)) {
        return kInjected;
    }
    const AudioStatus err = __real_AudioConverterNew(from, to, out);
    if (err == 0) {
        Acquired(*out, Resource::Converter);
    }
    return err;
}

AudioStatus __wrap_AudioConverterGetProperty(AudioConverterRef converter, AudioConverterPropertyID id,
                                             std::uint32_t* size, void* data)
{
    const Call call = id == kAudioConverterPropertyCalculateInputBufferSize ? Call::CalculateInputSize
                                                                            : Call::CurrentInputFormat;
    if (InjectFault(call)) {
        return kInjected;
    }
    const AudioStatus err = __real_AudioConverterGetProperty(converter, id, size, data);
    if (err == 0 && call == Call::CalculateInputSize && injector.oddity == Oddity::SmallInputBuffer) {
        AudioStreamBasicDescription input;
        std::uint32_t formatSize = sizeof input;
        __real_AudioConverterGetProperty(converter, kAudioConverterCurrentInputStreamDescription, &formatSize,
                                         &input);
        *static_cast<std::uint32_t*>(data) = 1000 * input.mBytesPerFrame;
    }
    return err;
}

}  // extern "C"

namespace {

// The input procedure the fill is given, and what it is to do odd.
struct OddInput {
    AudioConverterComplexInputDataProc proc;
    void* user;
    bool called = false;
};

AudioStatus OddInputProc(AudioConverterRef converter, std::uint32_t* ioPackets, AudioBufferList* ioData,
                         AudioStreamPacketDescription** descriptions, void* user)
{
    auto& input = *static_cast<OddInput*>(user);
    input.called = true;
    if (injector.oddity == Oddity::AsksForMore) {
        *ioPackets *= 2;
    }
    const AudioStatus err = input.proc(converter, ioPackets, ioData, descriptions, input.user);
    if (err == 0 && injector.oddity == Oddity::ClaimsMore) {
        *ioPackets += 3;
    }
    return err;
}

}  // namespace

extern "C" {

AudioStatus __wrap_AudioConverterFillComplexBuffer(AudioConverterRef converter,
                                                   AudioConverterComplexInputDataProc proc, void* user,
                                                   std::uint32_t* frames, AudioBufferList* out,
                                                   AudioStreamPacketDescription* descriptions)
{
    if (InjectFault(Call::Fill)) {
        return kInjected;
    }
    OddInput input{proc, user};
    const AudioStatus err =
        __real_AudioConverterFillComplexBuffer(converter, OddInputProc, &input, frames, out, descriptions);
    injector.pullingFills += input.called ? 1 : 0;
    injector.invalidInputSizeFills += err == kAudioConverterErr_InvalidInputSize ? 1 : 0;
    return err;
}

AudioStatus __wrap_AudioConverterDispose(AudioConverterRef converter)
{
    Released(converter);
    return __real_AudioConverterDispose(converter);
}

// The measurement allocates its output buffer first, then its input buffer,
// and at the end the levels the loudness range is read from.
void* __wrap_malloc(std::size_t size)
{
    if (InjectFault(Call::Malloc)) {
        return nullptr;
    }
    void* buffer = __real_malloc(size);
    constexpr Resource kInOrder[] = {Resource::OutputBuffer, Resource::InputBuffer, Resource::RangeLevels};
    const int nth = std::min(injector.calls[static_cast<int>(Call::Malloc)], 3);
    Acquired(buffer, kInOrder[nth - 1]);
    if (injector.armed && nth == 1) {
        injector.outputBytes = size;
    }
    return buffer;
}

// Only the loudness series grows by realloc, and for the report the peaks of
// its steps, whose first block comes after the series' first.
void* __wrap_realloc(void* old, std::size_t size)
{
    if (InjectFault(Call::Realloc)) {
        return nullptr;
    }
    void* grown = __real_realloc(old, size);
    if (!old) {
        Acquired(grown, injector.blocksGrown++ == 0 ? Resource::Series : Resource::Peaks);
    } else if (grown) {
        Moved(old, grown);
    }
    return grown;
}

// The platform layer allocates with operator new, of objects and of arrays;
// the engine never does.
void* __wrap__Znwm(std::size_t size)
{
    if (InjectFault(Call::New)) {
        throw std::bad_alloc();
    }
    return __real__Znwm(size);
}

void* __wrap__Znam(std::size_t size)
{
    if (InjectFault(Call::New)) {
        throw std::bad_alloc();
    }
    return __real__Znam(size);
}

void __wrap_free(void* buffer)
{
    Released(buffer);
    __real_free(buffer);
}

ebur128_state* __wrap_ebur128_init(unsigned int channels, unsigned long rate, int mode)
{
    if (InjectFault(Call::MeterInit)) {
        return nullptr;
    }
    ebur128_state* meter = __real_ebur128_init(channels, rate, mode);
    Acquired(meter, Resource::Meter);
    return meter;
}

int __wrap_ebur128_set_channel(ebur128_state* meter, unsigned int channel, int role)
{
    return InjectFault(Call::SetChannel) ? EBUR128_ERROR_INVALID_CHANNEL_INDEX
                                         : __real_ebur128_set_channel(meter, channel, role);
}

int __wrap_ebur128_add_frames_float(ebur128_state* meter, const float* frames, std::size_t count)
{
    return InjectFault(Call::AddFrames) ? EBUR128_ERROR_NOMEM
                                        : __real_ebur128_add_frames_float(meter, frames, count);
}

int __wrap_ebur128_loudness_window(ebur128_state* meter, unsigned long window, double* out)
{
    return InjectFault(Call::LoudnessWindow) ? EBUR128_ERROR_INVALID_MODE
                                             : __real_ebur128_loudness_window(meter, window, out);
}

int __wrap_ebur128_loudness_global(ebur128_state* meter, double* out)
{
    return InjectFault(Call::LoudnessGlobal) ? EBUR128_ERROR_NOMEM
                                             : __real_ebur128_loudness_global(meter, out);
}

void __wrap_ebur128_destroy(ebur128_state** meter)
{
    Released(*meter);
    __real_ebur128_destroy(meter);
}

}  // extern "C"

namespace {

// Which entry a measurement goes through.
enum class Entry { Reader, Report };

struct FaultCase {
    const char* step;
    Call call;
    int on;  // the nth call fails
    AudioStatus status;
    Entry entry = Entry::Reader;
};

std::ostream& operator<<(std::ostream& os, const FaultCase& c)
{
    return os << c.step;
}

std::ostream& operator<<(std::ostream& os, Resource resource)
{
    constexpr const char* kNames[] = {"file",  "converter", "output buffer", "input buffer",
                                      "meter", "series",    "range levels",  "peaks"};
    return os << kNames[static_cast<int>(resource)];
}

// The range's levels go as soon as the range has been read from them; the
// report's peaks and series last, with what it returned.
const std::vector<Resource> kReleaseOrder = {
    Resource::RangeLevels,  Resource::Series,    Resource::InputBuffer, Resource::Meter,
    Resource::OutputBuffer, Resource::Converter, Resource::File};
const std::vector<Resource> kReportReleaseOrder = {
    Resource::RangeLevels, Resource::InputBuffer, Resource::Meter, Resource::OutputBuffer,
    Resource::Converter,   Resource::File,        Resource::Peaks, Resource::Series};
const std::vector<Resource> kReportFailureReleaseOrder = {
    Resource::RangeLevels,  Resource::Series,    Resource::InputBuffer, Resource::Meter,
    Resource::OutputBuffer, Resource::Converter, Resource::File,        Resource::Peaks};

class FaultTest : public ::testing::TestWithParam<FaultCase> {
protected:
    // Ten seconds of tone: several reads, fills and meter feeds, so that
    // the second of each falls in the middle of the file.
    static void SetUpTestSuite()
    {
        dir_ = new TempDir;
        WriteWav(File(), 44100, 2, Interleave({Sine(440, 0.5, 10.0, 44100), Sine(660, 0.5, 10.0, 44100)}));
    }
    static void TearDownTestSuite()
    {
        delete dir_;
        dir_ = nullptr;
    }
    static std::filesystem::path File() { return dir_->file("tone.wav"); }

    static Reading MeasureWith(Call call, int on, Oddity oddity = Oddity::None,
                               const std::filesystem::path& file = File())
    {
        injector = Injector{};
        injector.faultCall = call;
        injector.faultOn = on;
        injector.oddity = oddity;
        const std::string path = file.string();
        Reading reading;
        injector.armed = true;
        reading.status = ExtAudioReader(path, &reading.il, &reading.lra, &reading.tp);
        injector.armed = false;
        return reading;
    }

    // The same through the report's entry. Its results are let go of before
    // the calls stop counting, and copied to the reading where there are any.
    // Progress is posted unless a procedure is given to tell it to.
    static Reading MeasureReportWith(Call call, int on, const std::filesystem::path& file = File(),
                                     ProgressProc progress = nullptr)
    {
        injector = Injector{};
        injector.faultCall = call;
        injector.faultOn = on;
        const std::string path = file.string();
        Reading reading;
        injector.armed = true;
        {
            ProgrammeMeasurement report;
            report.integrated = Reading::kUntouched;
            report.range = Reading::kUntouched;
            report.maxTruePeak = static_cast<float>(Reading::kUntouched);
            reading.status = MeasureProgramme(path, false, progress, nullptr, &report);
            reading.il = report.integrated;
            reading.lra = report.range;
            reading.tp = report.maxTruePeak;
            if (reading.status != 0 && (report.series.size() != 0 || report.peaks.size() != 0)) {
                reading.il = 0.0;  // a failure left its series behind
            }
        }
        injector.armed = false;
        return reading;
    }

    static std::vector<Resource> Released()
    {
        return {injector.released, injector.released + injector.releasedCount};
    }

    static TempDir* dir_;
};
TempDir* FaultTest::dir_ = nullptr;

TEST_F(FaultTest, SuccessReleasesEverythingInOrder)
{
    const Reading r = MeasureWith(Call::Count, 0);
    ASSERT_EQ(r.status, 0);
    EXPECT_NEAR(r.tp, -6.0, 0.1);
    EXPECT_EQ(injector.heldCount, 0);
    EXPECT_EQ(Released(), kReleaseOrder);
    EXPECT_EQ(injector.invalidInputSizeFills, 0);
    // Each call the faults below name at their second turn comes round more
    // than once.
    for (const Call call :
         {Call::Read, Call::AddFrames, Call::CurrentInputFormat, Call::Fill, Call::LoudnessWindow}) {
        EXPECT_GE(injector.calls[static_cast<int>(call)], 3) << static_cast<int>(call);
    }
    // The series grows once, at 5 s.
    EXPECT_EQ(injector.calls[static_cast<int>(Call::Realloc)], 2);

    const Reading report = MeasureReportWith(Call::Count, 0);
    ASSERT_EQ(report.status, 0);
    EXPECT_EQ(report.tp, r.tp);
    EXPECT_EQ(report.il, r.il);
    EXPECT_EQ(report.lra, r.lra);
    EXPECT_EQ(injector.heldCount, 0);
    EXPECT_EQ(Released(), kReportReleaseOrder);
    // The series and the peaks grow once each, and the names, the tracks
    // and the span are read.
    EXPECT_EQ(injector.calls[static_cast<int>(Call::Realloc)], 4);
    EXPECT_EQ(injector.calls[static_cast<int>(Call::GetNames)], 3);
    EXPECT_EQ(injector.calls[static_cast<int>(Call::GetTracks)], 2);
}

TEST_P(FaultTest, FailingStepReturnsItsStatusAndReleasesWhatWasAcquired)
{
    const FaultCase& fault = GetParam();
    const Reading r = fault.entry == Entry::Reader ? MeasureWith(fault.call, fault.on)
                                                   : MeasureReportWith(fault.call, fault.on);
    ASSERT_TRUE(injector.injected) << "the step was never reached";
    EXPECT_EQ(r.status, fault.status);
    EXPECT_TRUE(r.untouched());
    EXPECT_EQ(injector.heldCount, 0) << "something acquired was not released";

    std::vector<Resource> expected;
    for (const Resource resource :
         fault.entry == Entry::Reader ? kReleaseOrder : kReportFailureReleaseOrder) {
        if (std::count(injector.acquired, injector.acquired + injector.acquiredCount, resource) > 0) {
            expected.push_back(resource);
        }
    }
    EXPECT_EQ(Released(), expected);
}

// Input that reaches the converter oddly is still measured: a fill that
// reports kAudioConverterErr_InvalidInputSize counts as one that succeeded,
// and a callback asked for more than its buffer holds reads what fits. Where
// the input procedure supplies more than asked, the converter drops the rest
// after the meter has had it: the loudness is that of the whole file, and
// the peak that of a signal with gaps.
TEST_F(FaultTest, OddInputIsMeasuredAsAnyOther)
{
    const Reading plain = MeasureWith(Call::Count, 0);
    ASSERT_EQ(plain.status, 0);
    struct OddCase {
        Oddity oddity;
        const char* what;
    };
    for (const auto [oddity, what] :
         {OddCase{Oddity::AsksForMore, "asks for more"}, OddCase{Oddity::ClaimsMore, "claims more"},
          OddCase{Oddity::SmallInputBuffer, "small input buffer"}}) {
        SCOPED_TRACE(what);
        const Reading r = MeasureWith(Call::Count, 0, oddity);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.il, plain.il);
        EXPECT_EQ(r.lra, plain.lra);
        if (oddity != Oddity::AsksForMore) {
            EXPECT_EQ(r.tp, plain.tp);
        }
        EXPECT_EQ(injector.heldCount, 0);
        switch (oddity) {
        case Oddity::AsksForMore: EXPECT_GT(injector.invalidInputSizeFills, 0); break;
        case Oddity::ClaimsMore:
            EXPECT_GT(injector.pullingFills, 1);
            EXPECT_EQ(injector.invalidInputSizeFills, injector.pullingFills);
            break;
        default:
            EXPECT_EQ(injector.invalidInputSizeFills, 0);
            EXPECT_GT(injector.calls[static_cast<int>(Call::Read)], 400) << "reads of 1000 frames";
        }
    }
}

// A format that cannot be measured fails once it is known, before anything
// is allocated for it.
TEST_F(FaultTest, FormatThatCannotBeMeasuredAllocatesNothing)
{
    struct FormatCase {
        int rate;
        int channels;
        AudioStatus status;
    };
    for (const auto [rate, channels, status] : {FormatCase{15, 1, kAudioErr_UnsupportedSampleRate},
                                                FormatCase{5225, 1, kAudioErr_UnsupportedSampleRate},
                                                FormatCase{2822401, 1, kAudioErr_UnsupportedSampleRate},
                                                FormatCase{8000, 65, kAudioErr_UnsupportedChannelCount}}) {
        SCOPED_TRACE(testing::Message() << rate << " Hz, " << channels << " channels");
        const auto path = dir_->file("refused.wav");
        WriteWav(path, rate, channels, std::vector<float>(static_cast<std::size_t>(channels) * 16, 0.25f));
        const Reading r = MeasureWith(Call::Count, 0, Oddity::None, path);
        EXPECT_EQ(r.status, status);
        EXPECT_TRUE(r.untouched());
        EXPECT_EQ(std::vector<Resource>(injector.acquired, injector.acquired + injector.acquiredCount),
                  std::vector<Resource>{Resource::File});
        EXPECT_EQ(injector.calls[static_cast<int>(Call::Malloc)], 0);
        EXPECT_EQ(injector.calls[static_cast<int>(Call::MeterInit)], 0);
        EXPECT_EQ(injector.heldCount, 0);
    }
}

// The progress notifications a measurement posts that carry their number.
struct ProgressCount {
    int posted = 0;
    void update(const Notification& notification) { posted += notification.object() != nullptr; }
};

// Memory that runs out in the platform layer, at any one of its allocations
// in turn, fails the measurement with kAudioErr_OutOfMemory as any failing
// step fails it: no exception leaves a platform call, the outputs stay
// untouched and everything acquired is released. On a file, and on a pipe,
// whose first bytes the layer keeps as FFmpeg reads them. The one allocation
// that fails nothing is a progress notification's number: that notification
// comes without it, and the figures come all the same.
TEST_F(FaultTest, MemoryThatRunsOutInThePlatformIsAStatus)
{
    static ProgressCount progress;
    static const bool registered = NotificationCenter::defaultCenter().addObserver(
        &progress, &ProgressCount::update, kProgressNotification, nullptr);
    ASSERT_TRUE(registered);
    // Half a second at 48 kHz, oversampled by 4: the converter's stages grow
    // in the first fill. Small enough for a pipe to hold whole.
    const auto path = dir_->file("short.wav");
    WriteWav(path, 48000, 1, Sine(440, 0.5, 0.5, 48000), {SampleFormat::Int16});
    std::ifstream in(path, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ASSERT_LT(bytes.size(), 65536u);
    EXPECT_EQ(DescribeStatus(kAudioErr_OutOfMemory).kind, StatusKind::OutOfMemory);

    for (const bool pipe : {false, true}) {
        SCOPED_TRACE(pipe ? "pipe" : "file");
        const auto measure = [&](Call call, int nth) {
            int fds[2] = {-1, -1};
            std::filesystem::path measured = path;
            if (pipe) {
                EXPECT_EQ(::pipe(fds), 0);
                EXPECT_EQ(::write(fds[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
                ::close(fds[1]);
                measured = "/proc/self/fd/" + std::to_string(fds[0]);
            }
            progress.posted = 0;
            const Reading r = MeasureWith(call, nth, Oddity::None, measured);
            if (pipe) {
                ::close(fds[0]);
            }
            return r;
        };
        const Reading whole = measure(Call::Count, 0);
        ASSERT_EQ(whole.status, 0);
        const int posts = progress.posted;
        ASSERT_GT(posts, 1);
        int allocations = 0;
        int progressLost = 0;
        for (int nth = 1; allocations == 0; ++nth) {
            SCOPED_TRACE(testing::Message() << "allocation " << nth);
            const Reading r = measure(Call::New, nth);
            if (!injector.injected) {
                EXPECT_EQ(r.status, 0);
                allocations = nth - 1;
                break;
            }
            EXPECT_EQ(injector.heldCount, 0) << "something acquired was not released";
            if (r.status == 0) {
                ++progressLost;
                EXPECT_EQ(progress.posted, posts - 1) << "only a notification's number is lost";
                EXPECT_EQ(r.il, whole.il);
                EXPECT_EQ(r.lra, whole.lra);
                EXPECT_EQ(r.tp, whole.tp);
                continue;
            }
            EXPECT_EQ(r.status, kAudioErr_OutOfMemory);
            EXPECT_TRUE(r.untouched());
        }
        // The URL, the file, the decoder and its names, the converter and
        // its stages at the least; and each notification's number.
        EXPECT_GT(allocations, 8);
        EXPECT_EQ(progressLost, posts);
    }
}

// The same through the report's entry, whose file service describes the
// file's tracks and which copies them: each allocation that fails is a
// status, the outputs untouched, nothing held. The progress is told to the
// caller, so that no notification is posted (a notification whose number
// cannot be made is only lost).
TEST_F(FaultTest, MemoryThatRunsOutInTheReportsEntryIsAStatus)
{
    const auto path = dir_->file("short.wav");
    WriteWav(path, 48000, 2, Interleave({Sine(440, 0.5, 0.5, 48000), Sine(660, 0.5, 0.5, 48000)}));
    const ProgressProc told = [](float, void*) {};
    int allocations = 0;
    for (int nth = 1; allocations == 0; ++nth) {
        SCOPED_TRACE(testing::Message() << "allocation " << nth);
        const Reading r = MeasureReportWith(Call::New, nth, path, told);
        if (!injector.injected) {
            EXPECT_EQ(r.status, 0);
            allocations = nth - 1;
            break;
        }
        EXPECT_EQ(r.status, kAudioErr_OutOfMemory);
        EXPECT_TRUE(r.untouched());
        EXPECT_EQ(injector.heldCount, 0) << "something acquired was not released";
    }
    EXPECT_GT(allocations, 8);
}

// The frames after the last whole step are measured once the file has
// ended, with one more window of the meter's: its failing fails the
// measurement as any step's does.
TEST_F(FaultTest, TheTailsWindowFailingIsAStatus)
{
    const auto path = dir_->file("tail.wav");
    WriteWav(path, 44100, 2, Interleave({Sine(440, 0.5, 2.05, 44100), Sine(660, 0.5, 2.05, 44100)}));
    const Reading whole = MeasureWith(Call::Count, 0, Oddity::None, path);
    ASSERT_EQ(whole.status, 0);
    const int windows = injector.calls[static_cast<int>(Call::LoudnessWindow)];
    EXPECT_EQ(windows, 21) << "20 steps and the tail";
    const Reading r = MeasureWith(Call::LoudnessWindow, windows, Oddity::None, path);
    EXPECT_EQ(r.status, kEngineErr_MeterOrMemory);
    EXPECT_TRUE(r.untouched());
    EXPECT_EQ(injector.heldCount, 0);
}

// A fill's output holds F x 192000 frames of every channel, F the
// oversampling factor: four seconds of input at 48 kHz, two at 96, one at
// 192, whatever the channel count, and its byte count fits 32 bits even at
// the most channels the meter takes.
TEST_F(FaultTest, AFillHoldsFTimes192000FramesOfEveryChannel)
{
    constexpr std::size_t kFrames = 192000;
    const struct {
        int rate;
        int channels;
        std::size_t bytes;
    } cases[] = {
        {48000, 1, 4 * kFrames * 4},       {48000, 2, 4 * kFrames * 4 * 2}, {44100, 2, 4 * kFrames * 4 * 2},
        {96000, 2, 2 * kFrames * 4 * 2},   {192000, 2, kFrames * 4 * 2},    {48000, 6, 4 * kFrames * 4 * 6},
        {48000, 64, 4 * kFrames * 4 * 64}, {192000, 64, kFrames * 4 * 64},
    };
    for (const auto& c : cases) {
        const auto path = dir_->file("wide.wav");
        WriteWav(path, c.rate, c.channels,
                 std::vector<float>(static_cast<std::size_t>(c.channels) * 4800, 0.25f));
        EXPECT_EQ(MeasureWith(Call::Count, 0, Oddity::None, path).status, 0);
        EXPECT_EQ(injector.outputBytes, c.bytes) << c.rate << " Hz, " << c.channels << " channels";
    }
}

INSTANTIATE_TEST_SUITE_P(
    EachStep, FaultTest,
    ::testing::Values(
        FaultCase{"open", Call::Open, 1, kInjected},
        FaultCase{"file_format", Call::GetFileFormat, 1, kInjected},
        FaultCase{"client_format", Call::SetClientFormat, 1, kInjected},
        FaultCase{"converter", Call::ConverterNew, 1, kInjected},
        FaultCase{"output_buffer", Call::Malloc, 1, kEngineErr_MeterOrMemory},
        FaultCase{"input_size", Call::CalculateInputSize, 1, kInjected},
        FaultCase{"input_buffer", Call::Malloc, 2, kEngineErr_MeterOrMemory},
        FaultCase{"meter", Call::MeterInit, 1, kEngineErr_MeterOrMemory},
        FaultCase{"channel_role", Call::SetChannel, 1, kEngineErr_MeterOrMemory},
        FaultCase{"channel_positions", Call::GetChannelPositions, 1, kInjected},
        FaultCase{"length", Call::GetLength, 1, kInjected}, FaultCase{"first_fill", Call::Fill, 1, kInjected},
        FaultCase{"fill_mid_file", Call::Fill, 2, kInjected},
        FaultCase{"input_format_mid_file", Call::CurrentInputFormat, 2, kInjected},
        FaultCase{"read_mid_file", Call::Read, 2, kInjected},
        FaultCase{"meter_feed_mid_file", Call::AddFrames, 2, kEngineErr_MeterOrMemory},
        FaultCase{"first_step", Call::LoudnessWindow, 1, kEngineErr_MeterOrMemory},
        FaultCase{"step_mid_file", Call::LoudnessWindow, 2, kEngineErr_MeterOrMemory},
        FaultCase{"series", Call::Realloc, 1, kEngineErr_MeterOrMemory},
        FaultCase{"series_growth", Call::Realloc, 2, kEngineErr_MeterOrMemory},
        FaultCase{"loudness", Call::LoudnessGlobal, 1, kEngineErr_MeterOrMemory},
        FaultCase{"range_levels", Call::Malloc, 3, kEngineErr_MeterOrMemory},
        FaultCase{"report_open", Call::Open, 1, kInjected, Entry::Report},
        FaultCase{"report_fill_mid_file", Call::Fill, 2, kInjected, Entry::Report},
        FaultCase{"report_read_mid_file", Call::Read, 2, kInjected, Entry::Report},
        FaultCase{"report_series", Call::Realloc, 1, kEngineErr_MeterOrMemory, Entry::Report},
        FaultCase{"report_peaks", Call::Realloc, 2, kEngineErr_MeterOrMemory, Entry::Report},
        FaultCase{"report_series_growth", Call::Realloc, 3, kEngineErr_MeterOrMemory, Entry::Report},
        FaultCase{"report_peaks_growth", Call::Realloc, 4, kEngineErr_MeterOrMemory, Entry::Report},
        FaultCase{"report_loudness", Call::LoudnessGlobal, 1, kEngineErr_MeterOrMemory, Entry::Report},
        FaultCase{"report_range_levels", Call::Malloc, 3, kEngineErr_MeterOrMemory, Entry::Report},
        FaultCase{"report_container_name", Call::GetNames, 1, kInjected, Entry::Report},
        FaultCase{"report_layout_name", Call::GetNames, 3, kInjected, Entry::Report},
        FaultCase{"report_description_format", Call::GetFileFormat, 2, kInjected, Entry::Report},
        FaultCase{"report_description_positions", Call::GetChannelPositions, 2, kInjected, Entry::Report},
        FaultCase{"report_description_channels", Call::GetChannelPositions, 3, kInjected, Entry::Report},
        FaultCase{"report_tracks", Call::GetTracks, 1, kInjected, Entry::Report},
        FaultCase{"report_span", Call::GetTracks, 2, kInjected, Entry::Report}),
    [](const ::testing::TestParamInfo<FaultCase>& c) { return std::string(c.param.step); });

}  // namespace
