// Memory that runs out inside a platform call, as the call's status: no
// exception leaves the layer.
#pragma once

#include "base/AudioStatus.h"

#include <new>
#include <stdexcept>

// Runs body, the work of a platform call, and returns its status; where
// memory runs out on the way (std::bad_alloc, or std::length_error for a size
// no allocation can take), kAudioErr_OutOfMemory, everything body acquired
// having been released by its holders.
template <typename Body>
AudioStatus StatusOrOutOfMemory(Body&& body) noexcept
{
    try {
        return body();
    } catch (const std::bad_alloc&) {
        return kAudioErr_OutOfMemory;
    } catch (const std::length_error&) {
        return kAudioErr_OutOfMemory;
    }
}
