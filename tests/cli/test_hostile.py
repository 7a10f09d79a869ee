"""Files that are not what they claim, and paths that look like something
else: every one gets its row in a single run, and the good file read between
them reads the same each time."""

import math
import os
import shutil
import struct
import subprocess

from support import (HEADER, MEASURED_TONE, PROGRESS, QUORL, TempDirTest, damage, ffmpeg,
                     interleave, nan_row, row_lines, run, sine, tone, tone_on_first_channel,
                     write_wav)

# The user quorl runs as where file permissions must bind: root reads any file.
UNPRIVILEGED = (["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"]
                if os.geteuid() == 0 else [])


def wav_header(channels, rate, data_size, riff_size=None):
    """A canonical 44-byte header of 16-bit PCM stating whatever it is given."""
    block = channels * 2
    fmt = struct.pack("<HHIIHH", 1, channels, rate, (rate * block) & 0xFFFFFFFF, block & 0xFFFF, 16)
    if riff_size is None:
        riff_size = min(4 + 8 + len(fmt) + 8 + data_size, 0xFFFFFFFF)
    return (b"RIFF" + struct.pack("<I", riff_size) + b"WAVE" + b"fmt " + struct.pack("<I", len(fmt))
            + fmt + b"data" + struct.pack("<I", data_size))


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
    return lambda d, a, ref: tone_on_first_channel(d / a, count)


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
                                timeout=600)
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
