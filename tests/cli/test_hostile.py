"""Paths that look like something else, files that refer to other files, and
files that are not what they claim: every one gets its row, and the run goes on."""

import math
import os
import shutil
import struct
import subprocess
import sys
import unittest

from support import (HEADER, PROGRESS, QUORL, SHARED, TempDirTest, ffmpeg, interleave, nan_row,
                     row_lines, rows, run, sine, split_output, write_wav)

MEASURED_TONE = b"        -9.0        +0.0          -6.0\n"

SANITIZED = os.environ.get("QUORL_SANITIZED") == "1"

# The user quorl runs as where file permissions must bind: root reads any file.
UNPRIVILEGED = (["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"]
                if os.geteuid() == 0 else [])


def tone(path):
    """The good file: 1 kHz at half scale, 1 s, mono, 48 kHz; reads MEASURED_TONE."""
    write_wav(path, 48000, 1, sine(1000, 0.5, 1, 48000))


def wav_header(channels, rate, data_size, riff_size=None):
    """A canonical 44-byte header of 16-bit PCM stating whatever it is given."""
    block = channels * 2
    fmt = struct.pack("<HHIIHH", 1, channels, rate, (rate * block) & 0xFFFFFFFF, block & 0xFFFF, 16)
    if riff_size is None:
        riff_size = min(4 + 8 + len(fmt) + 8 + data_size, 0xFFFFFFFF)
    return (b"RIFF" + struct.pack("<I", riff_size) + b"WAVE" + b"fmt " + struct.pack("<I", len(fmt))
            + fmt + b"data" + struct.pack("<I", data_size))


def damage(path):
    """Overwrites 2 KiB in the middle of a file with noise."""
    data = bytearray(path.read_bytes())
    middle = len(data) // 2
    data[middle:middle + 2048] = bytes((i * 7919) & 0xFF for i in range(2048))
    path.write_bytes(bytes(data))


def nested(root, relative, content):
    """Writes content at root/relative one folder at a time, so that the whole
    path may be longer than the system takes in one call."""
    *folders, name = relative.split("/")
    fd = os.open(root, os.O_RDONLY | os.O_DIRECTORY)
    try:
        for folder in folders:
            os.mkdir(folder, dir_fd=fd)
            inner = os.open(folder, os.O_RDONLY | os.O_DIRECTORY, dir_fd=fd)
            os.close(fd)
            fd = inner
        out = os.open(name, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o644, dir_fd=fd)
        with os.fdopen(out, "wb") as f:
            f.write(content)
    finally:
        os.close(fd)


# Each case's builder makes its argument inside the run's folder, given the
# folder, the argument, and the folder of references (ref/). It reads, as
# expected: NAN, TONE (exactly MEASURED_TONE), or the same as a reference file.
NAN, TONE = "nan", "ref/tone.wav"


def build_tone(d, a, ref):
    shutil.copy(ref / "tone.wav", d / a)


def build_bytes(content):
    return lambda d, a, ref: (d / a).write_bytes(content(ref))


def build_damaged(d, a, ref):
    ffmpeg("-i", ref / "source.wav", d / a)
    damage(d / a)


def build_over_tone_data(**header):
    return build_bytes(lambda ref: wav_header(**header) + (ref / "tone.wav").read_bytes()[44:])


def build_float_with(*values):
    def build(d, a, ref):
        samples = sine(1000, 0.5, 1, 48000)
        for i, value in enumerate(values):
            samples[12000 * (i + 1)] = value
        write_wav(d / a, 48000, 1, samples, bits=32)
    return build


def build_channels(count):
    # The tone on the first channel, the others silent: as the left of a stereo file.
    def build(d, a, ref):
        left = sine(1000, 0.5, 0.5, 48000)
        write_wav(d / a, 48000, count, interleave(left, *[[0.0] * len(left)] * (count - 1)))
    return build


def build_unreadable(d, a, ref):
    shutil.copy(ref / "tone.wav", d / a)
    os.chmod(d / a, 0)


def build_nested(d, a, ref):
    nested(d, a, (ref / "tone.wav").read_bytes())


def build_nothing(d, a, ref):
    pass


def build_bad_tag(d, a, ref):
    """ref/plain.mp3 behind an ID3v2.3 tag whose comment frame has a broken
    byte-order mark: FFmpeg logs an error about the tag, none about the audio."""
    text = b"\x01eng" + b"\x12\x34x\x00\x00\x00" + b"\x12\x34t\x00\x00\x00"
    frame = b"COMM" + struct.pack(">I", len(text)) + b"\x00\x00" + text
    size = bytes((len(frame) >> shift) & 0x7F for shift in (21, 14, 7, 0))
    (d / a).write_bytes(b"ID3\x03\x00\x00" + size + frame + (ref / "plain.mp3").read_bytes())


LONG_PATH = "/".join(["a" * 249] * 16) + "/deep.wav"           # 4008 bytes
TOO_LONG_PATH = "/".join(["b" * 250] * 17) + "/too-deep.wav"   # 4279 bytes, over PATH_MAX (4096)

# argument, how to make it, what it reads, the name its row shows (the argument if None)
CASES = [
    ("empty.wav", build_bytes(lambda ref: b""), NAN, None),
    ("text.wav", build_bytes(lambda ref: b"not audio, only words\n" * 50), NAN, None),
    ("image.png", lambda d, a, ref: ffmpeg("-f", "lavfi", "-i", "color=c=red:size=32x32:duration=1",
                                           "-frames:v", "1", d / a), NAN, None),
    ("header-cut.wav", build_bytes(lambda ref: (ref / "tone.wav").read_bytes()[:30]), NAN, None),
    ("no-channels.wav", build_over_tone_data(channels=0, rate=48000, data_size=96000), NAN, None),
    ("zero-hz.wav", build_over_tone_data(channels=1, rate=0, data_size=96000), NAN, None),
    # The data chunk claims 4 GiB; the file holds 2 s of it.
    ("4gib.wav", build_bytes(lambda ref: wav_header(2, 44100, 0xFFFFFFFF, riff_size=0xFFFFFFFF)
                             + (ref / "held.wav").read_bytes()[44:]), "ref/held.wav", None),
    ("65535-channels.wav", build_bytes(lambda ref: wav_header(65535, 48000, 65535 * 2 * 8)
                                       + bytes(65535 * 2 * 8)), NAN, None),
    ("64-channels.wav", build_channels(64), "ref/left.wav", None),  # the most libebur128 takes
    ("65-channels.wav", build_channels(65), NAN, None),
    ("8-hz.wav", lambda d, a, ref: write_wav(d / a, 8, 1, sine(1, 0.5, 10, 8)), NAN, None),
    ("nan-sample.wav", build_float_with(math.nan), NAN, None),
    ("infinite-samples.wav", build_float_with(math.inf, -math.inf), NAN, None),
    ("damaged.mp3", build_damaged, NAN, None),
    ("damaged.flac", build_damaged, NAN, None),
    ("damaged.m4a", build_damaged, NAN, None),
    ("damaged.ogg", build_damaged, NAN, None),
    ("damaged.opus", build_damaged, NAN, None),
    ("broken-tag.mp3", build_bad_tag, "ref/plain.mp3", None),
    ("folder.flac", lambda d, a, ref: (d / a).mkdir(), NAN, None),
    ("unreadable.wav", build_unreadable, NAN, None),
    ("with  spaces .wav", build_tone, TONE, None),
    ("new\nline.wav", build_tone, TONE, None),
    ("\u00e9t\u00e9 \u65e5\u672c.wav", build_tone, TONE, None),
    (os.fsdecode(b"caf\xe9-\xff.wav"), build_tone, TONE, None),
    (LONG_PATH, build_nested, TONE, "deep.wav"),
    (TOO_LONG_PATH, build_nested, NAN, "too-deep.wav"),
    # Names FFmpeg would take as standard input, options or protocols; none
    # exists here, while tone.wav, which some of them name, does.
    ("-", build_nothing, NAN, None),
    ("--help", build_nothing, NAN, None),
    ("pipe:0", build_nothing, NAN, None),
    ("pipe:", build_nothing, NAN, None),
    ("http://x", build_nothing, NAN, "x"),
    ("http://host/x.wav", build_nothing, NAN, "x.wav"),
    ("concat:tone.wav|tone.wav", build_nothing, NAN, None),
    ("file:tone.wav", build_nothing, NAN, None),
    ("subfile:,,start,0,end,0,,:tone.wav", build_nothing, NAN, None),
    ("rtsp:x", build_nothing, NAN, None),
    ("tcp:127.0.0.1:9", build_nothing, NAN, None),
]


class HostileInputTest(TempDirTest):
    """All of CASES in one run, the good file before and after each of them.
    Standard input holds another file, which no argument may read."""

    def test_every_case_gets_its_row_and_the_good_file_reads_the_same_around_it(self):
        ref = self.dir / "ref"
        ref.mkdir()
        tone(ref / "tone.wav")
        write_wav(ref / "held.wav", 44100, 2, interleave(sine(440, 0.3, 2, 44100),
                                                         sine(660, 0.2, 2, 44100)))
        write_wav(ref / "left.wav", 48000, 2, interleave(sine(1000, 0.5, 0.5, 48000), [0.0] * 24000))
        write_wav(ref / "source.wav", 44100, 2, sine(440, 0.5, 3, 44100) * 2)
        ffmpeg("-i", ref / "source.wav", "-write_id3v2", "0", ref / "plain.mp3")
        tone(self.dir / "tone.wav")
        for argument, build, _, _ in CASES:
            build(self.dir, argument, ref)

        references = sorted({expected for _, _, expected, _ in CASES if expected != NAN})
        result = run(*references, cwd=self.dir)
        self.assertClean(result)
        readings = {name: line[40:] for name, line in zip(references, row_lines(result.stdout))}
        self.assertEqual(readings[TONE], MEASURED_TONE)
        for name, reading in readings.items():
            self.assertNotIn(b"nan", reading, name)

        # Everything readable by the user quorl runs as, but the one file that must not be.
        for root, folders, files, root_fd in os.fwalk(self.dir):
            for name in folders:
                os.chmod(name, 0o755, dir_fd=root_fd)
            for name in files:
                if name != "unreadable.wav":
                    os.chmod(name, 0o644, dir_fd=root_fd)
        os.chmod(self.dir, 0o755)
        as_user = subprocess.run([*UNPRIVILEGED, "test", "-r", "tone.wav"], cwd=self.dir)
        self.assertEqual(as_user.returncode, 0, "the test folder must be readable by uid 65534")
        as_user = subprocess.run([*UNPRIVILEGED, "test", "-r", "unreadable.wav"], cwd=self.dir)
        self.assertNotEqual(as_user.returncode, 0, "the fixture must be unreadable to quorl")

        arguments, expected = ["tone.wav"], [b"tone.wav".ljust(40) + MEASURED_TONE]
        for argument, _, reads, shown in CASES:
            name = os.fsencode(shown or argument).ljust(40)
            arguments += [argument, "tone.wav"]
            expected += [name + (nan_row("")[40:] if reads == NAN else readings[reads]),
                         b"tone.wav".ljust(40) + MEASURED_TONE]
        result = subprocess.run([*UNPRIVILEGED, QUORL, *map(os.fsencode, arguments)], cwd=self.dir,
                                input=(ref / "held.wav").read_bytes(), capture_output=True,
                                timeout=120)
        self.assertClean(result)

        # Rows are compared by their known lengths: a name may hold a newline.
        table = PROGRESS.sub(b"", result.stdout)
        self.assertTrue(table.startswith(HEADER), table[:100])
        self.assertEqual(len(table), len(HEADER) + sum(map(len, expected)), table)
        position = len(HEADER)
        for index, row in enumerate(expected):
            argument = arguments[index]
            with self.subTest(argument=argument[:60], position=index):
                self.assertEqual(table[position:position + len(row)], row)
            position += len(row)


class PathTest(TempDirTest):
    NAMES = ["-", "--help", "http://x", "http://host/x.wav", "concat:a.wav|b.wav", "pipe:0",
             "subfile:,,start,0,end,0,,:a.wav", "rtsp:x", "file:a.wav", "tcp:127.0.0.1:9"]

    def test_a_file_named_like_an_option_or_a_url_is_the_file_read(self):
        # Where no file of the name exists the row is nan (HostileInputTest).
        # Standard input and what the names refer to hold other levels.
        write_wav(self.dir / "a.wav", 48000, 1, sine(1000, 0.25, 1, 48000))
        write_wav(self.dir / "b.wav", 48000, 1, sine(1000, 0.25, 1, 48000))
        for name in self.NAMES:
            (self.dir / name).parent.mkdir(parents=True, exist_ok=True)
            tone(self.dir / name)
        result = run(*self.NAMES, cwd=self.dir, piped=(self.dir / "a.wav").read_bytes())
        self.assertClean(result)
        self.assertEqual(row_lines(result.stdout),
                         [os.path.basename(name).ljust(40).encode() + MEASURED_TONE
                          for name in self.NAMES])

    def test_lists_and_playlists_never_open_what_they_name(self):
        # Every file a list names is a FIFO with no writer: opening one for
        # reading blocks, so a list followed hangs the run.
        fifos = ["ffconcat.wav", "ffconcat-absolute.wav", "list.wav", "m3u.wav", "hls.ts",
                 "hls-absolute.ts", "variant.m3u8"]
        for name in fifos:
            os.mkfifo(self.dir / name)
        lists = {
            "list.ffconcat": "ffconcat version 1.0\nfile 'ffconcat.wav'\nfile '%s'\n"
                             % (self.dir / "ffconcat-absolute.wav"),
            "list.txt": "file 'list.wav'\n",
            "list.m3u": "#EXTM3U\n#EXTINF:1,x\nm3u.wav\n",
            "list.m3u8": "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:1\n#EXTINF:1.0,\nhls.ts\n"
                         "#EXTINF:1.0,\n%s\n#EXT-X-ENDLIST\n" % (self.dir / "hls-absolute.ts"),
            "master.m3u8": "#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=128000\nvariant.m3u8\n",
            "stream.sdp": "v=0\no=- 0 0 IN IP4 127.0.0.1\ns=x\nc=IN IP4 127.0.0.1\nt=0 0\n"
                          "m=audio 5004 RTP/AVP 0\n",
        }
        for name, text in lists.items():
            (self.dir / name).write_text(text)
        process = subprocess.Popen([QUORL, *lists], cwd=self.dir, stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE)
        try:
            stdout, stderr = process.communicate(timeout=30)
        except subprocess.TimeoutExpired:
            opened = []
            for name in fifos:
                try:  # succeeds only while a reader has the FIFO open
                    os.close(os.open(self.dir / name, os.O_WRONLY | os.O_NONBLOCK))
                    opened.append(name)
                except OSError:
                    pass
            process.kill()
            process.communicate()
            self.fail("quorl hung opening a file a list names: %s" % (opened or "(none open now)"))
        self.assertEqual((process.returncode, stderr), (0, b""))
        self.assertEqual(stdout, HEADER + b"".join(nan_row(n) for n in lists),
                         "no progress either: nothing is read")


class DamagedFileTest(TempDirTest):
    def test_a_wav_cut_short_is_measured_over_what_it_holds(self):
        write_wav(self.dir / "whole.wav", 48000, 1, sine(1000, 0.5, 4, 48000))
        data = (self.dir / "whole.wav").read_bytes()
        for cut in (len(data) // 2, len(data) // 2 + 1):
            (self.dir / "cut.wav").write_bytes(data[:cut])
            whole, part = rows(run("whole.wav", "cut.wav", cwd=self.dir).stdout)
            self.assertEqual(part[1], whole[1], cut)


@unittest.skipUnless((SHARED / "corpus" / "mutagen").is_dir(), "the odd-file corpus is not here")
class CorpusTest(TempDirTest):
    """Real-world odd files: every one gets its row in a single run. Those that
    FFmpeg's command line decodes to audio without an error are measured; those it
    reports errors on are never read as silence; those it decodes to nothing may
    hold nothing (silence) or state audio they do not hold (nan)."""

    @staticmethod
    def ffmpeg_decodes_cleanly(path):
        result = subprocess.run(["ffmpeg", "-nostdin", "-v", "error", "-i", path, "-map", "0:a:0",
                                 "-f", "f32le", "-"], capture_output=True, timeout=60)
        return result.returncode == 0 and not result.stderr, len(result.stdout) > 0

    def test_every_file_gets_its_row(self):
        folder = SHARED / "corpus" / "mutagen"
        files = sorted(p for p in folder.iterdir() if p.is_file())
        result = run(*files, timeout=600)
        self.assertClean(result)
        table = rows(result.stdout)
        self.assertEqual([r[0] for r in table], [p.name for p in files])
        for path, (name, il, lra, tp) in zip(files, table):
            with self.subTest(file=name):
                clean, decodes_audio = self.ffmpeg_decodes_cleanly(path)
                if clean and decodes_audio:
                    self.assertFalse(math.isnan(il) or math.isnan(lra) or math.isnan(tp))
                elif not clean:
                    self.assertFalse(il == -math.inf and tp == -math.inf, "read as silence")


def make_failures(folder):
    """A good file and one of each way a file fails, each with the name its
    row shows and whether it is measured; and two more damaged files, whose
    rows HostileInputTest checks."""
    write_wav(folder / "source.wav", 44100, 2, sine(440, 0.5, 3, 44100) * 2)
    write_wav(folder / "long.wav", 44100, 2, sine(440, 0.5, 6, 44100) * 2)
    files = [("source.wav", True), ("missing.wav", False), ("folder.wav", False),
             ("text.mp3", False), ("8-hz.wav", False), ("65-channels.wav", False),
             ("damaged.flac", False), ("cut.m4a", False), ("cut-faststart.m4a", False)]
    (folder / "folder.wav").mkdir()
    (folder / "text.mp3").write_text("not audio, only words\n" * 50)
    write_wav(folder / "8-hz.wav", 8, 1, sine(1, 0.5, 10, 8))
    build_channels(65)(folder, "65-channels.wav", None)
    # The FLAC fails three quarters in, after its first pieces are measured.
    ffmpeg("-i", folder / "long.wav", folder / "damaged.flac")
    data = bytearray((folder / "damaged.flac").read_bytes())
    point = len(data) * 3 // 4
    data[point:point + 4096] = bytes((i * 7919) & 0xFF for i in range(4096))
    (folder / "damaged.flac").write_bytes(bytes(data))
    for name in ("damaged.mp3", "damaged.ogg"):
        ffmpeg("-i", folder / "source.wav", folder / name)
        damage(folder / name)
    # Cut to two thirds: without its index (at the end), and with it (at the
    # start) but short of data.
    ffmpeg("-i", folder / "source.wav", folder / "cut.m4a")
    ffmpeg("-i", folder / "source.wav", "-movflags", "+faststart", folder / "cut-faststart.m4a")
    for name in ("cut.m4a", "cut-faststart.m4a"):
        data = (folder / name).read_bytes()
        (folder / name).write_bytes(data[:len(data) * 2 // 3])
    return files, ["damaged.mp3", "damaged.ogg"]


class FlatMemoryTest(TempDirTest):
    """Nothing a file leaves behind adds up over a long run."""

    # The peak a process reports keeps, across exec, that of the process it
    # was forked from: this one, which holds the fixtures it wrote. quorl is
    # forked from a fresh interpreter instead, which stays far below it.
    LAUNCHER = ("import os, subprocess, sys\n"
                "process = subprocess.Popen(sys.argv[1:], stdout=open('out', 'wb'),\n"
                "                           stderr=open('err', 'wb'))\n"
                "pid, status, usage = os.wait4(process.pid, 0)\n"
                "print(os.waitstatus_to_exitcode(status), usage.ru_maxrss)\n")

    def run_measured(self, arguments):
        """quorl's own peak resident set (KiB) and its standard output."""
        # glibc raises its mmap threshold each time a mapped block is freed;
        # later blocks of that size then come from the heap, which keeps up
        # to twice the threshold: a one-off step of up to 2 MiB some dozens
        # of files into a run (about 70 into a run of M4A files alone), not
        # growth. A fixed threshold takes the step out and leaves what quorl
        # itself keeps.
        env = dict(os.environ, MALLOC_MMAP_THRESHOLD_="131072")
        launched = subprocess.run([sys.executable, "-c", self.LAUNCHER, QUORL, *arguments],
                                  cwd=self.dir, env=env, capture_output=True, check=True,
                                  timeout=300)
        status, peak = map(int, launched.stdout.split())
        self.assertEqual(status, 0)
        self.assertEqual((self.dir / "err").read_bytes(), b"")
        return peak, (self.dir / "out").read_bytes()

    def test_a_thousand_files_take_no_more_memory_than_fifty(self):
        failures, damaged = make_failures(self.dir)
        mix = [name for name, _ in failures] + damaged
        for name in ("a.flac", "a.mp3", "a.ogg", "a.m4a", "a.opus"):
            ffmpeg("-i", self.dir / "source.wav", "-t", "1", self.dir / name)
            mix.append(name)
        mix.append("no/such/folder.flac")
        few = [mix[i % len(mix)] for i in range(50)]
        many = [mix[i % len(mix)] for i in range(1000)]
        few_rss, few_out = self.run_measured(few)
        many_rss, many_out = self.run_measured(many)
        first = dict(zip(few, row_lines(few_out)))
        many_rows = row_lines(many_out)
        self.assertEqual(len(many_rows), 1000)
        for index, (name, line) in enumerate(zip(many, many_rows)):
            if line != first[name]:
                self.fail("argument %d reads %r, and read %r earlier" % (index, line, first[name]))
        if SANITIZED:
            return  # the sanitizer's quarantine holds freed memory; its leak check stands in
        # Over fifty files, each of the mix two or three times, the heap
        # reaches its working size. 2 MiB over the remaining 950 is a leak of
        # about 2 KiB a file; the two peaks lie within 0.3 MiB of each other.
        self.assertLessEqual(many_rss - few_rss, 2048,
                             "peak RSS %d KiB over 1000 files, %d KiB over 50" % (many_rss, few_rss))


@unittest.skipIf(SANITIZED, "valgrind cannot run a sanitized build")
@unittest.skipUnless(shutil.which("valgrind"), "valgrind is not installed")
class MemoryTest(TempDirTest):
    """No read or write outside a buffer, and nothing leaked, on any of them."""

    def test_odd_and_damaged_files_under_memcheck(self):
        files, damaged = make_failures(self.dir)
        names = [name for name, _ in files]
        corpus = SHARED / "corpus" / "mutagen"
        extra = damaged + (sorted(p for p in corpus.iterdir() if p.is_file())
                           if corpus.is_dir() else [])
        result = subprocess.run(["valgrind", "-q", "--error-exitcode=99", "--leak-check=full",
                                 "--errors-for-leak-kinds=definite,indirect", QUORL, *names,
                                 *extra], cwd=self.dir, capture_output=True, timeout=900)
        self.assertEqual(result.returncode, 0, result.stderr.decode(errors="replace")[-4000:])
        entries = split_output(result.stdout)
        self.assertEqual(len(entries), len(files) + len(extra))
        # Each failure is the one meant: measured or nan as expected, and the
        # damaged FLAC only after progress.
        for (name, measured), (shown, line) in zip(files, entries):
            with self.subTest(file=name):
                self.assertEqual(line == nan_row(name), not measured, line)
                if name == "damaged.flac":
                    self.assertTrue(shown and shown[-1] < 100, shown)
