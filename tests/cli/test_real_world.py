"""Files as they come from the world, each read as FFmpeg's command line reads
it: whole audio is measured, damage is nan, and every figure is the audio's."""

import subprocess

from support import TempDirTest, ffmpeg, rows, run


def ffmpeg_errors(path, *options):
    """What FFmpeg's command line reports while it decodes the file: the
    reference for whether a file has errors."""
    return subprocess.run(["ffmpeg", "-nostdin", "-v", "error", "-threads", "1", "-i", path,
                           *options, "-f", "null", "-"], capture_output=True, timeout=120).stderr


class StreamChoiceTest(TempDirTest):
    """Of several audio streams, the one flagged default is measured, else the
    one with most channels, else the first: each file reads as its chosen
    stream copied out alone."""

    def test_the_stream_measured_is_the_one_ffmpeg_chooses(self):
        # A quiet stereo commentary and a loud 5.1 programme, and a second stereo.
        ffmpeg("-f", "lavfi", "-i", "sine=f=440:d=5:r=48000", "-f", "lavfi", "-i",
               "sine=f=1000:d=5:r=48000", "-f", "lavfi", "-i", "sine=f=700:d=5:r=48000",
               "-filter_complex", "[0]volume=0.05,aformat=channel_layouts=stereo[c];"
               "[1]volume=0.5,aformat=channel_layouts=5.1[p];"
               "[2]volume=0.2,aformat=channel_layouts=stereo[s]",
               "-map", "[c]", "-map", "[p]", "-map", "[s]", "-c:a", "flac",
               self.dir / "streams.mkv")
        for index in range(3):
            ffmpeg("-i", self.dir / "streams.mkv", "-map", "0:a:%d" % index, "-c", "copy",
                   self.dir / ("alone-%d.mkv" % index))
        # file, its streams in order, their default flags, the stream measured
        cases = [("none-default.mkv", "0:a:0 0:a:1 0:a:2", "0 0 0", 1),
                 ("commentary-default.mkv", "0:a:0 0:a:1 0:a:2", "default 0 0", 0),
                 ("second-default.mkv", "0:a:0 0:a:1 0:a:2", "0 0 default", 2),
                 ("stereo-pair.mkv", "0:a:0 0:a:2", "0 0", 0)]
        for name, maps, flags, _ in cases:
            options = []
            for position, stream in enumerate(maps.split()):
                options += ["-map", stream]
            for position, flag in enumerate(flags.split()):
                options += ["-disposition:a:%d" % position, flag]
            ffmpeg("-i", self.dir / "streams.mkv", *options, "-c", "copy", self.dir / name)
        result = run(*[name for name, _, _, _ in cases], "alone-0.mkv", "alone-1.mkv",
                     "alone-2.mkv", cwd=self.dir)
        self.assertClean(result)
        readings = {row[0]: row[1:] for row in rows(result.stdout)}
        self.assertEqual(len(set(readings[n] for n in ("alone-0.mkv", "alone-1.mkv", "alone-2.mkv"))),
                         3, "the streams must read apart")
        for name, _, _, measured in cases:
            with self.subTest(file=name):
                self.assertEqual(readings[name], readings["alone-%d.mkv" % measured])


class OtherStreamsTest(TempDirTest):
    """Errors FFmpeg reports on a stream that is not measured do not fail the file."""

    def test_a_capture_cut_mid_stream_reads_as_its_audio(self):
        # The one key frame of the video, with its picture parameters, is
        # cut away with the first third: H.264 reports errors until the end,
        # the AAC beside it is whole.
        ffmpeg("-f", "lavfi", "-i", "testsrc2=size=160x120:rate=25:duration=9", "-f", "lavfi",
               "-i", "sine=f=440:d=9:r=48000", "-c:v", "libx264", "-g", "250", "-c:a", "aac",
               "-f", "mpegts", self.dir / "capture.ts")
        data = (self.dir / "capture.ts").read_bytes()
        (self.dir / "cut.ts").write_bytes(data[len(data) // 188 // 3 * 188:])
        self.assertIn(b"h264", ffmpeg_errors(self.dir / "cut.ts"))
        ffmpeg("-i", self.dir / "cut.ts", "-map", "0:a", "-c", "copy", self.dir / "audio.aac")
        self.assertEqual(ffmpeg_errors(self.dir / "audio.aac"), b"")
        result = run("cut.ts", "audio.aac", cwd=self.dir)
        self.assertClean(result)
        cut, audio = rows(result.stdout)
        self.assertEqual(cut[1:], audio[1:])
