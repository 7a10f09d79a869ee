// The sample-rate converter: oversamples interleaved 32-bit float frames by 1,
// 2 or 4, pulling its input from the caller's input procedure as it needs it.
// Memory that runs out fails a call with kAudioErr_OutOfMemory.
#pragma once

#include "base/AudioFormat.h"

#include <cstdint>

struct AudioConverter;
using AudioConverterRef = AudioConverter*;

// Packet descriptions are never used for linear PCM; the type exists only for
// the input procedure's signature.
struct AudioStreamPacketDescription;

using AudioConverterPropertyID = std::uint32_t;

// std::uint32_t, in and out: given an output size in bytes, the input size in
// bytes that produces it.
constexpr AudioConverterPropertyID kAudioConverterPropertyCalculateInputBufferSize = 1;
// AudioStreamBasicDescription, read only: the format of the input.
constexpr AudioConverterPropertyID kAudioConverterCurrentInputStreamDescription = 2;

// The input procedure supplied more frames than were asked for, or a byte size
// that does not hold the frames it reported. The frames that were asked for
// and are held were converted all the same.
constexpr AudioStatus kAudioConverterErr_InvalidInputSize = FourCharCode("insz");

// Supplies input. On entry *ioNumberDataPackets is how many frames the
// converter wants; the procedure points ioData's first buffer at the frames it
// supplies, sets its mDataByteSize, and sets *ioNumberDataPackets to their
// count: fewer is fine, 0 ends the input. The frames must stay in place
// until the converter calls the procedure again or is disposed of: it may
// go on using them in a later fill. A non-zero result ends the fill and
// becomes its result.
using AudioConverterComplexInputDataProc =
    AudioStatus (*)(AudioConverterRef converter, std::uint32_t* ioNumberDataPackets, AudioBufferList* ioData,
                    AudioStreamPacketDescription** outDataPacketDescription, void* inUserData);

// The calls have C linkage, like the services they stand in for.
extern "C" {

// Creates a converter between two interleaved float formats (IsInterleavedFloat32)
// with the same channel count, whose destination rate is 1, 2 or 4 times the
// source's. Any other pair of formats is refused with
// kAudioErr_FormatNotSupported.
AudioStatus AudioConverterNew(const AudioStreamBasicDescription* inSourceFormat,
                              const AudioStreamBasicDescription* inDestinationFormat,
                              AudioConverterRef* outAudioConverter);

// Reads a property; *ioPropertyDataSize must match the property's size.
AudioStatus AudioConverterGetProperty(AudioConverterRef converter, AudioConverterPropertyID propertyID,
                                      std::uint32_t* ioPropertyDataSize, void* outPropertyData);

// Fills the first buffer of outOutputData with up to *ioOutputDataPacketSize
// frames, as far as its mDataByteSize holds them, calling inputProc for input
// as often as needed. On return *ioOutputDataPacketSize and mDataByteSize tell
// what was produced. Once the input has ended, the frames still held are put
// out; a fill that produces 0 frames means everything is out.
AudioStatus AudioConverterFillComplexBuffer(AudioConverterRef converter,
                                            AudioConverterComplexInputDataProc inputProc,
                                            void* inInputDataProcUserData,
                                            std::uint32_t* ioOutputDataPacketSize,
                                            AudioBufferList* outOutputData,
                                            AudioStreamPacketDescription* outPacketDescription);

// Releases the converter.
AudioStatus AudioConverterDispose(AudioConverterRef converter);

}  // extern "C"
