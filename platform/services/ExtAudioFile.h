// The audio file service: opens a file, tells its format and length, and
// decodes it to interleaved 32-bit float frames.
//
// Only the named file is ever opened. The decoding itself happens behind the
// narrow AudioDecoder interface (AudioDecoder.h). Memory that runs out, here or
// in FFmpeg, fails a call with kAudioErr_OutOfMemory.
#pragma once

#include "base/AudioFormat.h"
#include "base/AudioSelection.h"
#include "base/AudioTracks.h"
#include "services/FileURL.h"

#include <cstdint>
#include <string>
#include <vector>

struct ExtAudioFile;
using ExtAudioFileRef = ExtAudioFile*;

using ExtAudioFilePropertyID = std::uint32_t;

// AudioStreamBasicDescription, read only. mSampleRate and mChannelsPerFrame
// describe the stream as decoded; the other fields describe the client format
// it is delivered in.
constexpr ExtAudioFilePropertyID kExtAudioFileProperty_FileDataFormat = 1;
// AudioStreamBasicDescription, write only. Must be interleaved 32-bit float at
// the file's rate with the file's channel count (IsInterleavedFloat32).
constexpr ExtAudioFilePropertyID kExtAudioFileProperty_ClientDataFormat = 2;
// std::int64_t, read only: the length in frames, or 0 when it is not known
// (a stream that cannot seek and states no length).
constexpr ExtAudioFilePropertyID kExtAudioFileProperty_FileLengthFrames = 3;
// One ChannelPosition per channel, read only, in the order the channels are
// delivered. All are ChannelPosition::Unknown when the decoder names none.
constexpr ExtAudioFilePropertyID kExtAudioFileProperty_ChannelPositions = 4;
// CFStringRef, read only, for a person to read: the container's name ("WAV /
// WAVE (Waveform Audio)"), the codec's ("FLAC (Free Lossless Audio Codec)")
// and the channel layout's ("stereo", "5.1(side)"; empty when the decoder
// names no channels). Each string belongs to the file and lasts until it is
// disposed of.
constexpr ExtAudioFilePropertyID kExtAudioFileProperty_ContainerName = 5;
constexpr ExtAudioFilePropertyID kExtAudioFileProperty_CodecName = 6;
constexpr ExtAudioFilePropertyID kExtAudioFileProperty_ChannelLayoutName = 7;
// const FileTracks*, read only: the file's audio streams, the one measured
// where none is chosen, and its start timecode. It belongs to the file and
// lasts until it is disposed of.
constexpr ExtAudioFilePropertyID kExtAudioFileProperty_FileTracks = 8;
// SelectionSpan, read only: where the frames read lay in the file, and the
// track whose end ended them before another's. Complete once a read has
// delivered no frames; all 0 for a file opened by ExtAudioFileOpenURL.
constexpr ExtAudioFilePropertyID kExtAudioFileProperty_SelectionSpan = 9;

// The calls have C linkage, like the services they stand in for.
extern "C" {

// Opens the file that url names and finds its best audio stream.
AudioStatus ExtAudioFileOpenURL(CFURLRef url, ExtAudioFileRef* outExtAudioFile);

// Reads a property into outPropertyData. *ioPropertyDataSize gives the room
// there and must match the property's size.
AudioStatus ExtAudioFileGetProperty(ExtAudioFileRef file, ExtAudioFilePropertyID propertyID,
                                    std::uint32_t* ioPropertyDataSize, void* outPropertyData);

// Sets a property from propertyData, which holds propertyDataSize bytes.
AudioStatus ExtAudioFileSetProperty(ExtAudioFileRef file, ExtAudioFilePropertyID propertyID,
                                    std::uint32_t propertyDataSize, const void* propertyData);

// Decodes up to *ioNumberFrames frames into the first buffer of ioData, as far
// as its mDataByteSize holds whole frames. On success *ioNumberFrames and the
// buffer's mDataByteSize tell what was delivered; 0 frames means the end.
// Fails when the data is damaged: a damaged file never reads as less of itself.
AudioStatus ExtAudioFileRead(ExtAudioFileRef file, std::uint32_t* ioNumberFrames, AudioBufferList* ioData);

// Closes the file and releases everything it holds.
AudioStatus ExtAudioFileDispose(ExtAudioFileRef file);

}  // extern "C"

// Opens the file that url names, to be read as the channels and the part of
// it that selection names: one pass over the file, each chosen stream
// decoded and judged as a file's stream is, their frames aligned and
// interleaved (OpenSelectionDecoder in AudioDecoder.h). The file is then read
// as any other; its positions are the selection's, its length that of the
// part.
AudioStatus OpenAudioFileSelection(CFURLRef url, const AudioSelection& selection,
                                   ExtAudioFileRef* outExtAudioFile);

// The audio streams of the file that url names and its start timecode, from
// its container, without decoding.
AudioStatus ListAudioFileTracks(CFURLRef url, FileTracks* outTracks);

// The positions of the channels of the layout FFmpeg names so, and the name
// as FFmpeg writes it. kAudioErr_InvalidParameter where there is no such
// layout or its channels have no positions.
AudioStatus LayoutChannelPositions(const std::string& name, std::vector<ChannelPosition>* outPositions,
                                   std::string* outName);
// The file's tags, read once as it is opened; none is ever written. Sets
// *outValue to the value of the first tag named key, compared in any case
// (the container's before the stream's), or to null where the file has no
// such tag. The text belongs to the file and lasts until it is disposed of.
AudioStatus GetFileTag(ExtAudioFileRef file, const char* key, CFStringRef* outValue);

// The gain in dB the codec's own header has the decoder apply (Opus's output
// gain), which every decoded sample already carries: *outHas is false where
// the header states none.
AudioStatus GetHeaderGain(ExtAudioFileRef file, double* outGain, bool* outHas);
