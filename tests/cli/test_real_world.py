"""Files as they come from the world, each read as FFmpeg's command line reads
it: whole audio is measured, damage is nan, and every figure is the audio's."""

import math
import os
import re
import subprocess
import threading

from support import (TempDirTest, ffmpeg, interleave, row_lines, rows, run, sine, split_output,
                     write_wav)


def ffmpeg_errors(path, *options, input=None):
    """What FFmpeg's command line reports while it decodes the file (or the
    bytes piped to it, path "-"): the reference for whether a file has errors."""
    return subprocess.run(["ffmpeg", "-v", "error", "-threads", "1", "-i", path, *options,
                           "-f", "null", "-"], input=input, capture_output=True,
                          timeout=600).stderr


def decode_to_wav(path, wav):
    """What FFmpeg's command line decodes from path, as a float WAV; quietly,
    as the file may hold what FFmpeg reports errors on."""
    subprocess.run(["ffmpeg", "-nostdin", "-v", "quiet", "-i", path, "-c:a", "pcm_f32le", wav],
                   check=True)


def flipped(data, position):
    """data with the bits of one byte inverted."""
    return data[:position] + bytes([data[position] ^ 0xFF]) + data[position + 1:]


class StreamChoiceTest(TempDirTest):
    """Of several audio streams, the one flagged default is measured, else the
    one with most channels, else the first, of those whose packets begin while
    FFmpeg learns the streams: each file reads as its chosen stream copied out
    alone."""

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


    def test_a_default_stream_that_begins_late_gives_way(self):
        # The default 5.1 programme begins 30 s in; a stereo commentary at
        # once. FFmpeg has read no packet of the programme by the time it
        # knows the streams, so its command line takes the commentary.
        ffmpeg("-f", "lavfi", "-i", "sine=f=440:d=35:r=48000", "-itsoffset", "30", "-f", "lavfi",
               "-i", "sine=f=1000:d=5:r=48000", "-filter_complex",
               "[0]volume=0.05,aformat=channel_layouts=stereo[c];"
               "[1]volume=0.5,aformat=channel_layouts=5.1[p]",
               "-map", "[c]", "-map", "[p]", "-c:a", "flac", "-disposition:a:0", "0",
               "-disposition:a:1", "default", self.dir / "late.mkv")
        for index in range(2):
            ffmpeg("-i", self.dir / "late.mkv", "-map", "0:a:%d" % index, "-c", "copy",
                   self.dir / ("late-%d.mkv" % index))
        taken = subprocess.run(["ffmpeg", "-nostdin", "-i", self.dir / "late.mkv", "-t", "1",
                                "-f", "null", "-"], capture_output=True, timeout=600).stderr
        self.assertIn(b"Stream #0:0 -> #0:0", taken, "FFmpeg's command line takes the commentary")
        result = run("late.mkv", "late-0.mkv", "late-1.mkv", cwd=self.dir)
        self.assertClean(result)
        readings = {row[0]: row[1:] for row in rows(result.stdout)}
        self.assertNotEqual(readings["late-0.mkv"], readings["late-1.mkv"])
        self.assertEqual(readings["late.mkv"], readings["late-0.mkv"])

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
        subprocess.run(["ffmpeg", "-nostdin", "-v", "quiet", "-i", self.dir / "cut.ts", "-map",
                        "0:a", "-c", "copy", self.dir / "audio.aac"], check=True)
        self.assertEqual(ffmpeg_errors(self.dir / "audio.aac"), b"")
        result = run("cut.ts", "audio.aac", cwd=self.dir)
        self.assertClean(result)
        cut, audio = rows(result.stdout)
        self.assertEqual(cut[1:], audio[1:])


def lyrics3_and_id3v1():
    """A Lyrics3v2 tag and the ID3v1 tag after it, as older collections end."""
    fields = b"LYRICSBEGIN" + b"IND0000210" + b"LYR00011Hello world"
    id3v1 = (b"TAG" + b"Title".ljust(30, b"\0") + b"Artist".ljust(30, b"\0")
             + b"Album".ljust(30, b"\0") + b"2001" + bytes(30) + b"\x0c")
    return fields + b"%06d" % len(fields) + b"LYRICS200" + id3v1


def with_tag_size(data, size):
    """data, an MP3 file opening with an ID3v2 tag, with the tag's size bytes
    replaced."""
    return data[:6] + size + data[10:]


def small_id3v2_tag():
    """A 45-byte ID3v2.3 tag of one title frame."""
    text = b"\x03" + b"between the parts".ljust(24, b".")
    body = b"TIT2" + len(text).to_bytes(4, "big") + b"\0\0" + text
    return b"ID3\x03\x00\x00" + bytes([0, 0, 0, len(body)]) + body


def last_wavpack_block(data):
    """Where the last block of a WavPack file begins."""
    return data.rindex(b"wvpk")


class JunkAfterTheEndTest(TempDirTest):
    """Bytes after the last frame that do not decode, and whole ID3v2 tags
    between frames (MP3 files joined), are no damage to the audio: the file
    reads as the audio FFmpeg's command line decodes from it, though FFmpeg
    reports errors on them. The same bytes inside the audio, a tag header that
    is no valid one or a tag that runs past the end of the file, or a cut
    through a frame before the stated length, are damage: nan."""

    def test_junk_after_the_end_is_ignored_and_damage_inside_is_not(self):
        ffmpeg("-f", "lavfi", "-i", "anoisesrc=d=5:c=pink:a=0.3:seed=5:r=44100", "-ac", "2",
               self.dir / "source.wav")
        # A cover of noise, as a PNG: big, and the mp3 parser finds frame
        # headers in it, so that the tag spans several packets.
        ffmpeg("-f", "lavfi", "-i", "color=c=gray:s=256x256,noise=alls=100:allf=t",
               "-frames:v", "1", self.dir / "cover.png")
        quieter = ["-af", "volume=-8dB"]
        encodings = {"a.mp3": [], "noxing.mp3": ["-write_xing", "0"], "a.flac": [],
                     "a.mp2": ["-c:a", "mp2"], "a.ac3": ["-c:a", "ac3"], "a.wv": [],
                     "quiet.mp3": quieter, "quiet-noxing.mp3": quieter + ["-write_xing", "0"],
                     "quiet-cover.mp3": ["-i", self.dir / "cover.png", "-map", "0:a", "-map", "1",
                                         "-c:v", "copy", "-disposition:v", "attached_pic",
                                         *quieter]}
        for name, options in encodings.items():
            ffmpeg("-i", self.dir / "source.wav", *options, self.dir / name)
            self.assertEqual(ffmpeg_errors(self.dir / name), b"", name)
        self.assertGreater(len((self.dir / "quiet-cover.mp3").read_bytes()),
                           len((self.dir / "quiet.mp3").read_bytes()) + 100000)

        def derive(name, source, change):
            data = (self.dir / source).read_bytes()
            (self.dir / name).write_bytes(change(data))

        def then(second, change=lambda d: d):
            """Joins the file to second, as changed."""
            return lambda d: d + change((self.dir / second).read_bytes())

        zeros = bytes(16)
        # name, made from, how, whether it is measured
        cases = [("zeros.mp3", "a.mp3", lambda d: d + zeros, True),
                 ("zeros.flac", "a.flac", lambda d: d + zeros, True),
                 ("zeros.mp2", "a.mp2", lambda d: d + zeros, True),
                 # The AC-3 parser joins these to the last frame, which the
                 # decoder then rejects: that frame is lost, as on FFmpeg's.
                 ("zeros.ac3", "a.ac3", lambda d: d + bytes(64), True),
                 ("lyrics.mp3", "a.mp3", lambda d: d + lyrics3_and_id3v1(), True),
                 ("lyrics-noxing.mp3", "noxing.mp3", lambda d: d + lyrics3_and_id3v1(), True),
                 ("zeros-inside.mp3", "a.mp3",
                  lambda d: d[:len(d) // 2] + zeros + d[len(d) // 2:], False),
                 # No length stated: only the audio after them tells.
                 ("zeros-inside-noxing.mp3", "noxing.mp3",
                  lambda d: d[:len(d) // 2] + zeros + d[len(d) // 2:], False),
                 ("cut-mid-frame.flac", "a.flac", lambda d: d[:len(d) // 2 + 7], False),
                 ("cut-last-frame.flac", "a.flac", lambda d: d[:-100], False),
                 ("cut-mid-frame.wv", "a.wv", lambda d: d[:len(d) // 2 + 7], False),
                 ("flipped.mp2", "a.mp2", lambda d: flipped(d, len(d) // 2), False),
                 ("flipped.ac3", "a.ac3", lambda d: flipped(d, len(d) // 2), False),
                 ("flipped.wv", "a.wv", lambda d: flipped(d, len(d) // 2), False),
                 # In the last block, before the stated length is decoded:
                 # its header, which the demuxer rejects, and its sample
                 # count, which the decoder does.
                 ("last-block-header.wv", "a.wv", lambda d: flipped(d, last_wavpack_block(d) + 1),
                  False),
                 ("last-block-samples.wv", "a.wv", lambda d: flipped(d, last_wavpack_block(d) + 20),
                  False),
                 # Each opens with a tag; the first one's Xing header states
                 # only its own length.
                 ("joined.mp3", "a.mp3", then("quiet.mp3"), True),
                 ("joined-noxing.mp3", "noxing.mp3", then("quiet-noxing.mp3"), True),
                 ("joined-cover.mp3", "a.mp3", then("quiet-cover.mp3"), True),
                 # Two whole tags back to back: a small one, then the next
                 # part's cover.
                 ("joined-two-tags.mp3", "a.mp3",
                  then("quiet-cover.mp3", lambda d: small_id3v2_tag() + d), True),
                 ("joined-zeros-inside.mp3", "a.mp3",
                  then("quiet.mp3", lambda d: d[:len(d) // 2] + zeros + d[len(d) // 2:]), False),
                 ("joined-bad-tag-size.mp3", "a.mp3",
                  then("quiet.mp3", lambda d: with_tag_size(d, b"\0\0\0\xa3")), False),
                 ("joined-tag-past-end.mp3", "a.mp3",
                  then("quiet.mp3", lambda d: with_tag_size(d, b"\x7f\x7f\x7f\x7f")), False)]
        for name, source, change, measured in cases:
            derive(name, source, change)
            self.assertNotEqual(ffmpeg_errors(self.dir / name), b"",
                                "FFmpeg must report errors on %s" % name)
            if measured:
                decode_to_wav(self.dir / name, self.dir / (name + ".wav"))
        result = run(*[name for name, _, _, _ in cases],
                     *[name + ".wav" for name, _, _, measured in cases if measured],
                     "a.mp3", "a.flac", cwd=self.dir)
        self.assertClean(result)
        readings = {row[0]: row[1:] for row in rows(result.stdout)}
        self.assertEqual(readings["zeros.mp3"], readings["a.mp3"])
        self.assertEqual(readings["zeros.flac"], readings["a.flac"])
        for name, _, _, measured in cases:
            with self.subTest(file=name):
                if measured:
                    self.assertEqual(readings[name], readings[name + ".wav"])
                else:
                    self.assertTrue(all(math.isnan(v) for v in readings[name]), readings[name])
        figures = {line[:40].decode().strip(): line[40:] for line in row_lines(result.stdout)}
        for name in ("joined-cover.mp3", "joined-two-tags.mp3", "last-block-header.wv"):
            piped = run("/dev/stdin", piped=(self.dir / name).read_bytes())
            self.assertEqual(row_lines(piped.stdout)[0][40:], figures[name], "%s through a pipe" % name)

    def test_a_wavpack_file_reads_the_same_through_a_pipe(self):
        # FFmpeg ends a WavPack file with an APEv2 tag. From a file the demuxer
        # finds the tag by seeking to the end; through a pipe it reads into it.
        ffmpeg("-f", "lavfi", "-i", "sine=f=440:d=3:r=44100", "-ac", "2", self.dir / "a.wv")
        data = (self.dir / "a.wv").read_bytes()
        self.assertIn(b"APETAGEX", data[-64:])
        self.assertNotEqual(ffmpeg_errors("-", input=data), b"")
        on_disk = run("a.wv", cwd=self.dir)
        piped = run("/dev/stdin", piped=data)
        self.assertClean(piped)
        self.assertEqual(rows(piped.stdout)[0][1:], rows(on_disk.stdout)[0][1:])


def flac_metadata_end(data):
    """Where the first audio frame of a FLAC file begins."""
    position = 4
    while True:
        last, length = data[position] & 0x80, int.from_bytes(data[position + 1:position + 4], "big")
        position += 4 + length
        if last:
            return position


class NoAudioTest(TempDirTest):
    """Silence is a measurement: a file that states it holds audio and holds
    none is damaged, one that states it holds none reads as silence."""

    def test_a_file_cut_before_its_audio_is_nan(self):
        ffmpeg("-f", "lavfi", "-i", "sine=f=440:d=3:r=44100", "-ac", "2", self.dir / "a.flac")
        ffmpeg("-i", self.dir / "a.flac", self.dir / "a.wv")
        ffmpeg("-i", self.dir / "a.flac", self.dir / "a.wav")
        flac = (self.dir / "a.flac").read_bytes()
        (self.dir / "header.flac").write_bytes(flac[:flac_metadata_end(flac)])
        (self.dir / "first-block-cut.wv").write_bytes((self.dir / "a.wv").read_bytes()[:64])
        write_wav(self.dir / "tone.wav", 44100, 2, sine(440, 0.5, 1, 44100) * 2)
        (self.dir / "header.wav").write_bytes((self.dir / "tone.wav").read_bytes()[:44])
        for name in ("empty.flac", "empty.wav"):
            ffmpeg("-f", "lavfi", "-i", "anullsrc=r=44100:cl=stereo", "-t", "0", self.dir / name)
        result = run("header.flac", "first-block-cut.wv", "header.wav", "empty.flac", "empty.wav",
                     cwd=self.dir)
        self.assertClean(result)
        readings = {row[0]: row[1:] for row in rows(result.stdout)}
        for name in ("header.flac", "first-block-cut.wv", "header.wav"):
            with self.subTest(file=name):
                self.assertTrue(all(math.isnan(v) for v in readings[name]), readings[name])
        for name in ("empty.flac", "empty.wav"):
            with self.subTest(file=name):
                self.assertEqual(readings[name], (-math.inf, 0.0, -math.inf))

    def test_a_dsdiff_file_that_yields_no_audio_is_nan_through_a_fifo_as_on_disk(self):
        # Where it cannot seek, FFmpeg's demuxer takes no length from the
        # header, and from a file this long finds no audio: the header
        # states a length all the same.
        whole = dsdiff(2, 0.2)
        audio = whole.index(b"DSD ", whole.index(b"not compressed"))
        files = {"whole.dff": whole, "header.dff": whole[:audio + 12]}
        nan = b"         nan         nan           nan\n"
        for name, data in files.items():
            (self.dir / name).write_bytes(data)
            with self.subTest(file=name):
                on_disk = run(name, cwd=self.dir)
                self.assertClean(on_disk)
                figures = row_lines(on_disk.stdout)[0][40:]
                self.assertEqual(figures == nan, name == "header.dff", figures)
                decoded = subprocess.run(["ffmpeg", "-v", "quiet", "-i", "-", "-f", "s16le", "-"],
                                         input=data, capture_output=True, timeout=120).stdout
                expected = figures if decoded else nan
                fifo = self.dir / ("fifo-" + name)
                os.mkfifo(fifo)
                writer = threading.Thread(target=lambda: fifo.write_bytes(data))
                writer.start()
                through_fifo = run(fifo.name, cwd=self.dir)
                writer.join()
                self.assertEqual(row_lines(through_fifo.stdout)[0][40:], expected, "through a FIFO")
                piped = run("/dev/stdin", piped=data)
                self.assertEqual(row_lines(piped.stdout)[0][40:], expected, "through a pipe")


def dsdiff(channels, seconds, rate=2822400):
    """A DSDIFF file of uncompressed DSD that decodes to near silence."""
    def chunk(name, body):
        return name + len(body).to_bytes(8, "big") + body + b"\0" * (len(body) % 2)
    ids = [b"SLFT", b"SRGT"] if channels == 2 else [b"C   "]
    sound = (b"SND " + chunk(b"FS  ", rate.to_bytes(4, "big"))
             + chunk(b"CHNL", channels.to_bytes(2, "big") + b"".join(ids))
             + chunk(b"CMPR", b"DSD \x0enot compressed\0"))
    audio = bytes([0x69]) * (round(seconds * rate / 8) * channels)
    body = b"DSD " + chunk(b"FVER", bytes([1, 5, 0, 0])) + chunk(b"PROP", sound) + chunk(b"DSD ", audio)
    return b"FRM8" + len(body).to_bytes(8, "big") + body


def tone_with_late_burst(seconds, rate=48000):
    """A quiet stereo tone with a loud burst that ends 20 ms before the end:
    a read that stops short of the end misses the burst's peak."""
    quiet = sine(440, 0.05, seconds, rate)
    burst = sine(1000, 0.5, 0.02, rate)
    start = len(quiet) - round(0.04 * rate)
    for i, sample in enumerate(burst):
        quiet[start + i] += sample * math.sin(math.pi * i / len(burst)) ** 2
    return interleave(quiet, quiet)


class PercentageTest(TempDirTest):
    """Where a length is stated or counted, the percentages rise to 100 and
    end there; where it is not known, there are none. Every frame is read
    either way: the burst just before each end is measured."""

    # name, ffmpeg options; the length each states is not the length decoded
    FORMATS = [("lame.mp3", ["-c:a", "libmp3lame"]),
               ("opus.webm", ["-c:a", "libopus"]),
               ("vorbis.mkv", ["-c:a", "libvorbis"]),
               ("a.wma", ["-c:a", "wmav2"]),
               ("alac.caf", ["-c:a", "alac"]),
               ("aac.m4a", ["-c:a", "aac"]),
               ("lpcm.vob", ["-c:a", "pcm_dvd", "-f", "dvd"])]

    def assertEndsAtOneHundred(self, shown, name):
        self.assertTrue(shown, "%s shows no percentage" % name)
        self.assertEqual(shown, sorted(shown), "%s: percentages never fall back" % name)
        self.assertEqual(shown[-1], 100, name)

    def test_each_length_ends_at_one_hundred_and_no_audio_is_lost(self):
        write_wav(self.dir / "source.wav", 48000, 2, tone_with_late_burst(6))
        names = []
        for name, options in self.FORMATS:
            ffmpeg("-i", self.dir / "source.wav", *options, self.dir / name)
            names.append(name)
        for seconds in (0.5, 1, 2):
            short = "short-%s" % seconds
            write_wav(self.dir / (short + ".wav"), 48000, 2, tone_with_late_burst(seconds))
            ffmpeg("-i", self.dir / (short + ".wav"), self.dir / (short + ".mp3"))
            names.append(short + ".mp3")
        result = run("source.wav", *names, cwd=self.dir)
        self.assertClean(result)
        (_, source), *entries = split_output(result.stdout)
        burst_peak = float(source.split()[-1])
        for name, (shown, row) in zip(names, entries):
            with self.subTest(file=name):
                self.assertEndsAtOneHundred(shown, name)
                self.assertGreater(float(row.split()[-1]), burst_peak - 1.0, "the burst is read")

    def test_a_stream_that_states_its_length_ends_at_one_hundred(self):
        write_wav(self.dir / "source.wav", 48000, 2, tone_with_late_burst(6))
        for name in ("a.wav", "a.caf", "a.w64"):
            with self.subTest(stream=name):
                ffmpeg("-i", self.dir / "source.wav", self.dir / name)
                piped = run("/dev/stdin", piped=(self.dir / name).read_bytes())
                self.assertClean(piped)
                [(shown, _)] = split_output(piped.stdout)
                self.assertEndsAtOneHundred(shown, name)
        ffmpeg("-i", self.dir / "source.wav", "-c:a", "aac", "-f", "adts", self.dir / "a.aac")
        piped = run("/dev/stdin", piped=(self.dir / "a.aac").read_bytes())
        self.assertClean(piped)
        [(shown, _)] = split_output(piped.stdout)
        self.assertEqual(shown, [], "raw ADTS states no length")


def pooled(directory, name, first, second, second_filter):
    """The two files joined as one float WAV file, the second through the filter:
    a programme whose layout or rate changes, as it reads once converted."""
    subprocess.run(["ffmpeg", "-nostdin", "-v", "quiet", "-i", directory / first, "-i",
                    directory / second, "-filter_complex",
                    "[1]%s[b];[0][b]concat=n=2:v=0:a=1" % second_filter, "-c:a", "pcm_f32le",
                    directory / name], check=True)


class LayoutChangeTest(TempDirTest):
    """A programme whose channels change mid-stream is never remixed: where
    the later channels are all among the first (5.1, then stereo) it reads as
    the segments pooled, the missing channels silent; any other change is nan.
    A change of sample rate is converted to the first rate."""

    def segment(self, name, layout, frequency, volume, rate=48000, codec="aac"):
        ffmpeg("-f", "lavfi", "-i", "sine=f=%d:d=5:r=%d" % (frequency, rate), "-af",
               "volume=%s,aformat=channel_layouts=%s" % (volume, layout), "-c:a", codec,
               "-f", "adts" if codec == "aac" else "mp3", self.dir / name)

    def joined(self, name, *segments):
        (self.dir / name).write_bytes(b"".join((self.dir / s).read_bytes() for s in segments))

    def test_segments_are_pooled_or_the_file_is_nan(self):
        self.segment("surround.aac", "5.1", 1000, 0.2)
        self.segment("stereo.aac", "stereo", 440, 0.6)
        self.segment("mono.aac", "mono", 440, 0.6)
        self.segment("stereo-44k1.aac", "stereo", 700, 0.4, rate=44100)
        self.segment("mono.mp3", "mono", 440, 0.3, rate=44100, codec="libmp3lame")
        self.segment("stereo.mp3", "stereo", 1000, 0.5, rate=44100, codec="libmp3lame")
        self.joined("surround-then-stereo.aac", "surround.aac", "stereo.aac")
        self.joined("stereo-then-surround.aac", "stereo.aac", "surround.aac")
        self.joined("mono-then-stereo.aac", "mono.aac", "stereo.aac")
        self.joined("stereo-then-mono.aac", "stereo.aac", "mono.aac")
        self.joined("mono-then-stereo.mp3", "mono.mp3", "stereo.mp3")
        self.joined("48k-then-44k1.aac", "stereo.aac", "stereo-44k1.aac")
        pooled(self.dir, "surround-then-stereo.wav", "surround.aac", "stereo.aac",
                    "pan=5.1|FL=c0|FR=c1")
        pooled(self.dir, "48k-then-44k1.wav", "stereo.aac", "stereo-44k1.aac", "aresample=48000")
        names = ["surround-then-stereo.aac", "stereo-then-surround.aac", "mono-then-stereo.aac",
                 "stereo-then-mono.aac", "mono-then-stereo.mp3", "48k-then-44k1.aac",
                 "surround-then-stereo.wav", "48k-then-44k1.wav"]
        result = run(*names, cwd=self.dir)
        self.assertClean(result)
        readings = {row[0]: row[1:] for row in rows(result.stdout)}
        self.assertEqual(readings["surround-then-stereo.aac"], readings["surround-then-stereo.wav"])
        for name in ("stereo-then-surround.aac", "mono-then-stereo.aac", "stereo-then-mono.aac",
                     "mono-then-stereo.mp3"):
            with self.subTest(file=name):
                self.assertTrue(all(math.isnan(v) for v in readings[name]), readings[name])
        converted, joined = readings["48k-then-44k1.aac"], readings["48k-then-44k1.wav"]
        self.assertAlmostEqual(converted[0], joined[0], delta=0.2 + 1e-9)
        self.assertAlmostEqual(converted[1], joined[1], delta=0.2 + 1e-9)
        self.assertAlmostEqual(converted[2], joined[2], delta=0.2 + 1e-9)


def ebur128(path):
    """FFmpeg's ebur128 filter's integrated loudness, range and true peak."""
    log = subprocess.run(["ffmpeg", "-nostdin", "-nostats", "-i", path, "-af", "ebur128=peak=true",
                          "-f", "null", "-"], capture_output=True, text=True, check=True).stderr
    summary = re.search(r"Summary:.*?I:\s*(\S+) LUFS.*?LRA:\s*(\S+) LU.*?Peak:\s*(\S+) dBFS",
                        log, re.S)
    return tuple(float(v) for v in summary.groups())


class ChainedOggTest(TempDirTest):
    """Ogg files joined end to end, each link with a serial number of its own
    (an Icecast stream dump), read as one programme on disk as through a
    pipe: that the demuxer, looking for the length in the last pages, finds
    another link there is no damage. A rate or layout that changes at a link
    follows the rules of a change mid-stream; a flipped byte inside a link,
    and a damaged last page of a file of one link, are damage."""

    def link(self, name, seconds, amplitude, seed, layout="stereo", rate=48000, options=()):
        codec = "libopus" if name.endswith(".opus") else "libvorbis"
        ffmpeg("-f", "lavfi", "-i", "anoisesrc=d=%s:c=pink:a=%s:seed=%d:r=%d"
               % (seconds, amplitude, seed, rate), "-af", "aformat=channel_layouts=" + layout,
               "-c:a", codec, *options, self.dir / name)

    def test_a_chain_reads_as_through_a_pipe_and_damage_inside_is_nan(self):
        # Long enough that the last pages, where the demuxer looks for the
        # length, all lie in the second link.
        self.link("loud.ogg", 10, 0.3, 1)
        self.link("quiet.ogg", 10, 0.15, 2)
        self.link("loud.opus", 10, 0.3, 1)
        self.link("quiet.opus", 10, 0.15, 2)
        self.link("quiet-44k1.ogg", 10, 0.15, 2, rate=44100)
        self.link("surround.ogg", 10, 0.3, 1, layout="5.1")
        self.link("mono.ogg", 10, 0.15, 2, layout="mono")
        self.link("mono.opus", 10, 0.15, 2, layout="mono")
        # Channels coded apart, with no named layout: the decoder cannot
        # follow a link coded so from one coded as stereo, nor back.
        self.link("family-255.opus", 10, 0.15, 2, options=("-mapping_family", "255"))
        pooled(self.dir, "48k-then-44k1.wav", "loud.ogg", "quiet-44k1.ogg", "aresample=48000")
        pooled(self.dir, "surround-then-stereo.wav", "surround.ogg", "quiet.ogg",
               "pan=5.1|FL=c0|FR=c1")
        loud = (self.dir / "loud.ogg").stat().st_size
        loud_opus = (self.dir / "loud.opus").stat().st_size
        # name, its links, how the joined bytes are changed, what it reads as:
        # FFmpeg's ebur128 filter, a pooled WAV file, or nan
        cases = [("chain.ogg", ["loud.ogg", "quiet.ogg"], None, "ebur128"),
                 ("chain.opus", ["loud.opus", "quiet.opus"], None, "ebur128"),
                 ("48k-then-44k1.ogg", ["loud.ogg", "quiet-44k1.ogg"], None, "48k-then-44k1.wav"),
                 ("surround-then-stereo.ogg", ["surround.ogg", "quiet.ogg"], None,
                  "surround-then-stereo.wav"),
                 ("stereo-then-mono.ogg", ["loud.ogg", "mono.ogg"], None, "nan"),
                 ("stereo-then-mono.opus", ["loud.opus", "mono.opus"], None, "nan"),
                 ("then-family-255.opus", ["loud.opus", "family-255.opus"], None, "nan"),
                 ("family-255-then-stereo.opus", ["family-255.opus", "loud.opus"], None, "nan"),
                 # In the first audio page, which opening reads; in the middle
                 # of each link, which only the read does.
                 ("flipped-first-page.ogg", ["loud.ogg", "quiet.ogg"],
                  lambda d: flipped(d, 6000), "nan"),
                 ("flipped-first-link.ogg", ["loud.ogg", "quiet.ogg"],
                  lambda d: flipped(d, loud // 2), "nan"),
                 ("flipped-second-link.ogg", ["loud.ogg", "quiet.ogg"],
                  lambda d: flipped(d, loud + loud // 2), "nan"),
                 ("flipped-second-link.opus", ["loud.opus", "quiet.opus"],
                  lambda d: flipped(d, loud_opus + loud_opus // 2), "nan"),
                 # No chain: opening finds the damage in the last page.
                 ("flipped-last-page.ogg", ["loud.ogg"], lambda d: flipped(d, len(d) - 100), "nan")]
        for name, links, change, _ in cases:
            data = b"".join((self.dir / link).read_bytes() for link in links)
            (self.dir / name).write_bytes(change(data) if change else data)
        references = [expected for _, _, _, expected in cases if expected.endswith(".wav")]
        result = run(*[name for name, _, _, _ in cases], *references, cwd=self.dir)
        self.assertClean(result)
        readings = {row[0]: row[1:] for row in rows(result.stdout)}
        for name, _, _, expected in cases:
            with self.subTest(file=name):
                reading = readings[name]
                if expected == "nan":
                    self.assertTrue(all(math.isnan(v) for v in reading), reading)
                    continue
                piped = run("/dev/stdin", piped=(self.dir / name).read_bytes())
                self.assertClean(piped)
                self.assertEqual(rows(piped.stdout)[0][1:], reading, "through a pipe")
                reference = (ebur128(self.dir / name) if expected == "ebur128"
                             else readings[expected])
                for figure, value, wanted, tolerance in zip(("IL", "LRA", "TP"), reading,
                                                             reference, (0.1, 0.2, 0.2)):
                    self.assertAlmostEqual(value, wanted, delta=tolerance + 1e-9, msg=figure)
        for name in ("stereo-then-mono.opus", "then-family-255.opus", "family-255-then-stereo.opus"):
            with self.subTest(file=name, read="through a pipe"):
                piped = run("/dev/stdin", piped=(self.dir / name).read_bytes())
                self.assertClean(piped)
                self.assertTrue(all(math.isnan(v) for v in rows(piped.stdout)[0][1:]))


class DtsInWavTest(TempDirTest):
    """DTS stored as 16-bit PCM in a WAV file is decoded as DTS wherever FFmpeg's
    command line finds it, after a lead of digital silence too, on disk and
    through a pipe; where FFmpeg takes it for PCM, so does quorl."""

    def codec(self, path):
        return subprocess.run(["ffprobe", "-v", "quiet", "-show_entries", "stream=codec_name",
                               "-of", "csv=p=0", path], capture_output=True, check=True,
                              text=True).stdout.strip()

    def test_dts_is_found_where_ffmpeg_finds_it(self):
        ffmpeg("-f", "lavfi", "-i", "anoisesrc=d=4:c=pink:a=0.2:seed=9:r=48000", "-ac", "2",
               "-c:a", "dca", "-strict", "-2", self.dir / "a.dts")
        dts = (self.dir / "a.dts").read_bytes()
        leads = {"lead-0.wav": 0, "lead-12k.wav": 12 * 1024, "lead-64k.wav": 64 * 1024,
                 "lead-124k.wav": 124 * 1024}
        for name, lead in leads.items():
            (self.dir / (name + ".raw")).write_bytes(bytes(lead) + dts)
            ffmpeg("-f", "s16le", "-ar", "48000", "-ac", "2", "-i", self.dir / (name + ".raw"),
                   "-c", "copy", self.dir / name)
        found = {name: self.codec(self.dir / name) for name in leads}
        self.assertEqual(found, {"lead-0.wav": "dts", "lead-12k.wav": "dts", "lead-64k.wav": "dts",
                                 "lead-124k.wav": "pcm_s16le"}, "FFmpeg's reach has changed")
        result = run("a.dts", *leads, cwd=self.dir)
        self.assertClean(result)
        (_, *decoded), *readings = rows(result.stdout)
        for name, (_, *reading) in zip(leads, readings):
            with self.subTest(file=name):
                if found[name] == "dts":
                    self.assertEqual(reading, decoded)
                else:
                    self.assertGreater(reading[0], decoded[0] + 10, "noise, as FFmpeg reads it")
                piped = run("/dev/stdin", piped=(self.dir / name).read_bytes())
                self.assertEqual(list(rows(piped.stdout)[0][1:]), reading, "through a pipe")
