"""Helpers for the command-line tests: running quorl, writing and encoding
fixtures, reading its table."""

import math
import os
import re
import struct
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

QUORL = os.environ.get("QUORL", "quorl")
SHARED = Path(os.environ.get("QUORL_SHARED_DIR", Path(__file__).resolve().parents[3] / "shared"))

HEADER = b"%-40s%12s%12s%14s\n" % (b"FILE", b"IL (LUFS)", b"LRA (LU)", b"MAXTP (dBTP)")

# Whether quorl runs under the sanitizers, which rule out valgrind and
# inflate its memory.
SANITIZED = os.environ.get("QUORL_SANITIZED") == "1"

# The row of tone() after its name.
MEASURED_TONE = b"        -9.0        +0.0          -6.0\n"


def run(*args, cwd=None, piped=None, timeout=300):
    """Runs quorl, with the bytes piped on its standard input if given; returns
    the completed process with stdout and stderr as bytes."""
    return subprocess.run([QUORL, *[os.fsencode(a) for a in args]], cwd=cwd, input=piped,
                          capture_output=True, timeout=timeout)


def nan_row(name):
    return name.ljust(40).encode() + b" " * 9 + b"nan" + b" " * 9 + b"nan" + b" " * 11 + b"nan\n"


PROGRESS = re.compile(rb"([ \d-]{2}\d)% \n\x1b\[F\x1b\[J")


def split_output(stdout):
    """The table's rows, after checking the header: each as the percentages
    shown before it and the line that took their place."""
    assert stdout.startswith(HEADER), stdout[:100]
    assert stdout.endswith(b"\n"), "the table ends with a newline"
    entries, pending, position = [], [], len(HEADER)
    while position < len(stdout):
        match = PROGRESS.match(stdout, position)
        if match:
            pending.append(int(match.group(1)))
            position = match.end()
            continue
        end = stdout.index(b"\n", position) + 1
        entries.append((pending, stdout[position:end]))
        pending, position = [], end
    return entries


def row_lines(stdout):
    """The table's rows as the lines printed, progress left out."""
    return [line for _, line in split_output(stdout)]


def rows(stdout):
    """The table's rows as (name, il, lra, tp)."""
    parsed = []
    for _, line in split_output(stdout):
        name, il, lra, tp = line.rsplit(None, 3)
        parsed.append((os.fsdecode(name), float(il), float(lra), float(tp)))
    return parsed


def sine(frequency, amplitude, seconds, rate, phase=0.0):
    n = round(seconds * rate)
    return [amplitude * math.sin(2 * math.pi * frequency * i / rate + phase) for i in range(n)]


def interleave(*channels):
    return [sample for frame in zip(*channels) for sample in frame]


def write_wav(path, rate, channels, samples, bits=16):
    """Writes interleaved samples (full scale +-1.0) as 16-bit PCM or 32-bit float."""
    if bits == 32:
        data = struct.pack("<%df" % len(samples), *samples)
        tag = 3
    else:
        data = struct.pack("<%dh" % len(samples),
                           *[max(-32768, min(32767, round(s * 32768))) for s in samples])
        tag = 1
    block = channels * bits // 8
    fmt = struct.pack("<HHIIHH", tag, channels, rate, rate * block, block, bits)
    with open(path, "wb") as f:
        f.write(b"RIFF" + struct.pack("<I", 4 + 8 + len(fmt) + 8 + len(data)) + b"WAVE")
        f.write(b"fmt " + struct.pack("<I", len(fmt)) + fmt)
        f.write(b"data" + struct.pack("<I", len(data)) + data)


def tone(path):
    """The good file: 1 kHz at half scale, 1 s, mono, 48 kHz; reads MEASURED_TONE."""
    write_wav(path, 48000, 1, sine(1000, 0.5, 1, 48000))


def tone_on_first_channel(path, channels):
    """Half a second of 1 kHz at half scale on the first of channels, the
    others silent: read as the left of a stereo file."""
    left = sine(1000, 0.5, 0.5, 48000)
    write_wav(path, 48000, channels, interleave(left, *[[0.0] * len(left)] * (channels - 1)))


def damage(path):
    """Overwrites 2 KiB in the middle of a file with noise."""
    data = bytearray(path.read_bytes())
    middle = len(data) // 2
    data[middle:middle + 2048] = bytes((i * 7919) & 0xFF for i in range(2048))
    path.write_bytes(bytes(data))


def ffmpeg(*args):
    subprocess.run(["ffmpeg", "-nostdin", "-v", "error", "-y", *map(str, args)], check=True)


# Stands in for ssh to the machines the README names: runs the command here,
# through a shell, as sshd does, and with the login shell in SHELL, as sshd
# sets it (parallel's remote wrapper runs under $SHELL, and a caller's
# environment, CI's among them, may have none). Each host reached is added
# to $HOME/ssh-hosts.
FAKE_SSH = """#!/bin/sh
echo "$1" >> "$HOME/ssh-hosts"
SHELL=$(getent passwd "$(id -u)" | cut -d: -f7)
export SHELL="${SHELL:-/bin/sh}"
shift
[ "$1" = -- ] && shift
exec sh -c "$*"
"""


def parallel_env(home, program):
    """The environment of the README's GNU parallel commands, run from home:
    the stand-in ssh written there and given to parallel, and program's
    folder first on the PATH."""
    ssh = home / "ssh"
    ssh.write_text(FAKE_SSH)
    ssh.chmod(0o755)
    return dict(os.environ, HOME=str(home), LC_ALL="C", PARALLEL_SSH=str(ssh),
                PATH=os.path.dirname(os.path.abspath(program)) + os.pathsep + os.environ["PATH"])


# The peak a process reports keeps, across exec, that of the process it was
# forked from: a test's, which holds the fixtures it wrote. The program is
# forked from a fresh interpreter instead, which stays far below it.
PEAK_LAUNCHER = ("import os, subprocess, sys\n"
                 "process = subprocess.Popen(sys.argv[1:], stdout=open('out', 'wb'),\n"
                 "                           stderr=open('err', 'wb'))\n"
                 "pid, status, usage = os.wait4(process.pid, 0)\n"
                 "print(os.waitstatus_to_exitcode(status), usage.ru_maxrss)\n")


def peak_rss(program, arguments, cwd, timeout):
    """Runs program with arguments in cwd, its output in cwd/out and cwd/err;
    returns its exit status and its own peak resident set (KiB)."""
    # glibc raises its mmap threshold each time a mapped block is freed;
    # later blocks of that size then come from the heap, which keeps up to
    # twice the threshold: a one-off step of up to 2 MiB some dozens of
    # files into a run (about 70 into a run of M4A files alone), not growth.
    # A fixed threshold takes the step out and leaves what the program
    # itself keeps.
    env = dict(os.environ, MALLOC_MMAP_THRESHOLD_="131072")
    launched = subprocess.run([sys.executable, "-c", PEAK_LAUNCHER, program, *map(os.fsencode, arguments)],
                              cwd=cwd, env=env, capture_output=True, check=True, timeout=timeout)
    status, peak = map(int, launched.stdout.split())
    return status, peak


class TempDirTest(unittest.TestCase):
    """A test with a fresh folder of its own in self.dir."""

    def setUp(self):
        self._tmp = tempfile.TemporaryDirectory(prefix="quorl-cli-")
        self.dir = Path(self._tmp.name)

    def tearDown(self):
        self._tmp.cleanup()

    def assertClean(self, result):
        """The run completed: exit status 0 and nothing on standard error."""
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stderr, b"")


def make_failures(folder):
    """A good file and one of each way a file fails, each with the name its
    row shows and whether it is measured; and two more damaged files, whose
    rows test_hostile checks."""
    write_wav(folder / "source.wav", 44100, 2, sine(440, 0.5, 3, 44100) * 2)
    write_wav(folder / "long.wav", 44100, 2, sine(440, 0.5, 6, 44100) * 2)
    files = [("source.wav", True), ("missing.wav", False), ("folder.wav", False),
             ("text.mp3", False), ("8-hz.wav", False), ("65-channels.wav", False),
             ("damaged.flac", False), ("cut.m4a", False), ("cut-faststart.m4a", False)]
    (folder / "folder.wav").mkdir()
    (folder / "text.mp3").write_text("not audio, only words\n" * 50)
    write_wav(folder / "8-hz.wav", 8, 1, sine(1, 0.5, 10, 8))
    tone_on_first_channel(folder / "65-channels.wav", 65)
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
