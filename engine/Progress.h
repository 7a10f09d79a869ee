// How a measurement tells how far it has read: a notification, or a
// procedure of the caller's.
#pragma once

// Posted on the local notification center after every read of the file. Its
// object is a number holding the percentage of the reported length read so
// far, at most 100, and 100 once the end is read: not finite while the
// length is not known.
inline constexpr char kProgressNotification[] = "QUORL_Progress";

// Told the percentage of the file read so far (as the notification carries
// it), on the measuring thread.
using ProgressProc = void (*)(float percent, void* userData);
