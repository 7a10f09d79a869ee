// The name FFmpeg's format probe is shown in place of the real path.
#pragma once

#include <string>

// FFmpeg probes by content and by file-name extension. It only ever sees a
// stand-in name carrying the path's extension ("input.wav" for
// "/music/take.wav", "input" where the extension is not plain letters and
// digits), so that a path such as "rtsp:x" or "concat:a.wav|b.wav" can never
// steer a demuxer into a protocol.
std::string ProbeName(const std::string& path);
