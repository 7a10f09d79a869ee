// Memory that runs out, met in one way: a guard around the work that turns
// the failed allocation into the work's own result for failure. No exception
// leaves a platform call, and none leaves a front end's worker.
#pragma once

#include "base/AudioStatus.h"

#include <new>
#include <stdexcept>
#include <utility>

// Runs body and returns what it returns; where memory runs out on the way
// (std::bad_alloc, or std::length_error for a size no allocation can take),
// returns failed, everything body acquired having been released by its
// holders.
template <typename Result, typename Body>
Result OutOfMemoryAs(Result failed, Body&& body) noexcept
{
    try {
        return std::forward<Body>(body)();
    } catch (const std::bad_alloc&) {
        return failed;
    } catch (const std::length_error&) {
        return failed;
    }
}

// The same for the work of a platform call, which returns a status: there
// memory that runs out is kAudioErr_OutOfMemory.
template <typename Body>
AudioStatus StatusOrOutOfMemory(Body&& body) noexcept
{
    return OutOfMemoryAs<AudioStatus>(kAudioErr_OutOfMemory, std::forward<Body>(body));
}
