// What an interrupted run leaves behind: nothing. When SIGINT or SIGTERM
// comes, the temporaries of the outputs not yet in place are removed, and
// the process ends as killed by that signal, as its caller expects.
#pragma once

// Handles SIGINT and SIGTERM so, from now on; a signal the process was
// started with ignored stays ignored.
void RemoveTemporariesOnInterrupt();

// And a run that ends through std::terminate: the temporaries are removed
// as for a signal. Where memory ran out (an exception thrown where none may
// leave, as from a library's destructor that allocates: nlohmann-json's do)
// the process says so and ends with status 2, else it ends as it would
// have (the C++ library's handler says why, and aborts).
void RemoveTemporariesOnTerminate();

// path (which must stay valid until kept) is removed if the run is
// interrupted. The run's outputs are fewer than kMaxTemporaries; a path
// beyond them would be left.
inline constexpr int kMaxTemporaries = 4;
void RemoveOnInterrupt(const char* path);
// path is in place or gone: an interrupt leaves it alone.
void KeepOnInterrupt(const char* path);
