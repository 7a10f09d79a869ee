// The statuses of the platform calls and of the engine, and what each means
// for a person: the one table of their kinds, names and words.
#pragma once

#include <array>
#include <cerrno>
#include <cstdint>

// Result of every platform call: 0 is success, anything else names the
// failure. The values form one space of 32-bit integers:
//  - four-character codes ("fmt?", positive): the failures this layer names
//    itself, below, and beside the calls they belong to;
//  - negative values: a failure of FFmpeg's libraries or of the system that
//    has no name here, with its own code as FFmpeg spells it (AVERROR): a
//    system error's errno negated (-EIO), FFmpeg's own errors a negated
//    four-character tag;
//  - small positive numbers, below every code of printable characters: the
//    engine's own, below.
// DescribeStatus tells what a status means, in the terms a front end shows.
using AudioStatus = std::int32_t;

constexpr AudioStatus FourCharCode(const char (&code)[5])
{
    return static_cast<AudioStatus>(
        static_cast<std::uint32_t>(code[0]) << 24 | static_cast<std::uint32_t>(code[1]) << 16 |
        static_cast<std::uint32_t>(code[2]) << 8 | static_cast<std::uint32_t>(code[3]));
}

// A property ID that the callee does not know.
constexpr AudioStatus kAudioErr_UnknownProperty = FourCharCode("prp?");
// A property value whose size does not match the property.
constexpr AudioStatus kAudioErr_BadPropertySize = FourCharCode("siz!");
// A stream description or buffer list that the callee cannot work with.
constexpr AudioStatus kAudioErr_FormatNotSupported = FourCharCode("fmt?");
// A call made before the object was ready for it.
constexpr AudioStatus kAudioErr_NotReady = FourCharCode("rdy?");
// A null or inconsistent argument.
constexpr AudioStatus kAudioErr_InvalidParameter = FourCharCode("par?");
// A stream at a sample rate, or with a number of channels, that the callee
// cannot measure or process.
constexpr AudioStatus kAudioErr_UnsupportedSampleRate = FourCharCode("rat?");
constexpr AudioStatus kAudioErr_UnsupportedChannelCount = FourCharCode("chn?");
// Memory ran out, in this layer or in FFmpeg's libraries: the one status for
// it, the code FFmpeg fails with (AVERROR(ENOMEM)). No platform call throws.
constexpr AudioStatus kAudioErr_OutOfMemory = -ENOMEM;

// Why a file could not be read, in terms a front end can name in plain words.
//
// No file exists at the path.
constexpr AudioStatus kAudioFileErr_NoSuchFile = FourCharCode("fil?");
// The file is there, but the system refuses to open it for reading.
constexpr AudioStatus kAudioFileErr_PermissionDenied = FourCharCode("prm?");
// The path names a directory.
constexpr AudioStatus kAudioFileErr_IsDirectory = FourCharCode("dir?");
// The file holds no audio stream that can be decoded: not audio at all, or
// a container without an audio stream.
constexpr AudioStatus kAudioFileErr_NotAudio = FourCharCode("aud?");
// The data of the audio stream is damaged: a demuxer or decoder rejected it
// or reported an error on it, or a sample is not a finite number.
constexpr AudioStatus kAudioFileErr_DamagedData = FourCharCode("dmg!");
// The channel layout changes mid-stream to one that is not part of the first:
// such a programme cannot be measured without a remix.
constexpr AudioStatus kAudioFileErr_LayoutChanged = FourCharCode("lay!");
// What was asked of the file is not in it: a track or channel it does not
// have, tracks that cannot be read as one (their sample rates differ), or
// positions for as many channels as it does not give.
constexpr AudioStatus kAudioFileErr_NotInFile = FourCharCode("sel?");

// The engine's own status: a measurement that failed where no platform call
// failed (the meter refused a channel role or frames, or failed a query, or
// memory ran out). It is the engine's to return; it is named here, with every
// other status, so that the table below holds them all.
inline constexpr AudioStatus kEngineErr_MeterOrMemory = 1;

// What a status means for a front end: the failures a person is told of in
// words of their own, and the rest.
enum class StatusKind {
    None,              // 0: no failure
    NoSuchFile,        // nothing at the path
    PermissionDenied,  // there, but not to be opened for reading
    IsDirectory,       // a directory
    NotAudio,          // no audio stream to decode
    DamagedData,       // the stream's data is damaged
    LayoutChanged,     // the channel layout changes to one with a channel the first lacks
    NotInFile,         // the tracks, channels or part asked for are not in the file
    UnsupportedSampleRate,
    UnsupportedChannelCount,
    OutOfMemory,
    Other,  // any other failure: its status says which
};

// A status as a front end tells it.
struct StatusEntry {
    AudioStatus status;
    StatusKind kind;
    const char* name;   // stable, for scripts: "ok", "no_such_file", ...; "failed" for a status not named
    const char* words;  // why a file could not be measured, for a reader: "no such file"; "" for 0; null
                        // where the status has no words of its own (a front end words it by its number)
};

// Every status a measurement ends with that this code names, 0 first.
extern const std::array<StatusEntry, 17> kStatusTable;

// status's entry in the table; for a status it does not hold (a library's
// own code, a system error), {status, Other, "failed", null}.
StatusEntry DescribeStatus(AudioStatus status);
