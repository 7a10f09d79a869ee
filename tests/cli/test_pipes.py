"""Input that cannot seek, and output into a pipe that closes early."""

import hashlib
import os
import shlex
import signal
import subprocess

from support import HEADER, QUORL, TempDirTest, ffmpeg, rows, run, sine, write_wav


def stated_length_of_flac(data):
    """The total samples STREAMINFO states (0: not known)."""
    assert data[:4] == b"fLaC" and data[4] & 0x7F == 0, "STREAMINFO comes first"
    info = data[8:8 + 34]
    return ((info[13] & 0x0F) << 32) | int.from_bytes(info[14:18], "big")


def wav_sizes(data):
    """The RIFF and data chunk sizes a WAV header states."""
    data_at = data.index(b"data", 12)
    return (int.from_bytes(data[4:8], "little"), int.from_bytes(data[data_at + 4:data_at + 8], "little"))


class UnseekableInputTest(TempDirTest):
    """A stream reads exactly like the same bytes in a file, whatever it states
    or leaves out about its length."""

    def setUp(self):
        super().setUp()
        # Loud noise first, for a high bit rate at the start; then silence;
        # then the loudest passage, a tone, which a read stopped at a length
        # estimated from the start would miss.
        ffmpeg("-f", "lavfi", "-i", "anoisesrc=d=3:c=white:a=0.5:seed=3:r=44100",
               "-f", "lavfi", "-i", "anullsrc=d=5:r=44100:cl=mono",
               "-f", "lavfi", "-i", "sine=f=1000:d=2:r=44100",
               "-filter_complex", "[2]volume=7.2[t];[0][1][t]concat=n=3:v=0:a=1,"
               "aformat=channel_layouts=stereo", self.dir / "source.wav")

    def duration(self, path):
        return float(subprocess.run(["ffprobe", "-v", "quiet", "-show_entries", "format=duration",
                                     "-of", "csv=p=0", path], capture_output=True, check=True,
                                    text=True).stdout)

    def encode_to_pipe(self, name, *options):
        """The bytes ffmpeg writes to a pipe, kept in a file."""
        result = subprocess.run(["ffmpeg", "-nostdin", "-v", "error", "-i", self.dir / "source.wav",
                                 *options, "-"], capture_output=True, check=True)
        (self.dir / name).write_bytes(result.stdout)

    def test_a_stream_reads_like_the_file(self):
        self.encode_to_pipe("piped.wav", "-f", "wav")
        self.assertEqual(wav_sizes((self.dir / "piped.wav").read_bytes()), (0xFFFFFFFF, 0xFFFFFFFF),
                         "ffmpeg leaves the sizes of a WAV on a pipe at their placeholder")
        data = bytearray((self.dir / "piped.wav").read_bytes())
        data_at = data.index(b"data", 12)
        data[4:8] = data[data_at + 4:data_at + 8] = bytes(4)  # as other writers leave them
        (self.dir / "zero-sizes.wav").write_bytes(bytes(data))
        self.encode_to_pipe("piped.flac", "-f", "flac")
        self.assertEqual(stated_length_of_flac((self.dir / "piped.flac").read_bytes()), 0)
        ffmpeg("-i", self.dir / "source.wav", "-c:a", "libmp3lame", "-q:a", "2", "-write_xing", "0",
               self.dir / "noxing.mp3")
        ffmpeg("-i", self.dir / "source.wav", "-c:a", "aac", "-f", "adts", self.dir / "adts.aac")
        ffmpeg("-i", self.dir / "source.wav", "-c:a", "libvorbis", self.dir / "a.ogg")
        for name in ("noxing.mp3", "adts.aac"):
            self.assertLess(self.duration(self.dir / name), 0.8 * 10,
                            "the fixture must fool the bit-rate estimate: %s" % name)

        # name, what a file of it must read like
        streams = [("piped.wav", "source.wav"), ("zero-sizes.wav", "source.wav"),
                   ("piped.flac", "source.wav"), ("noxing.mp3", "noxing.mp3.wav"),
                   ("adts.aac", "adts.aac.wav"), ("a.ogg", "a.ogg.wav")]
        for name, reference in streams:
            if reference != "source.wav":
                ffmpeg("-i", self.dir / name, "-c:a", "pcm_f32le", self.dir / reference)
        names = [name for name, _ in streams]
        files = run(*names, *[reference for _, reference in streams], cwd=self.dir)
        self.assertClean(files)
        readings = {row[0]: row[1:] for row in rows(files.stdout)}
        for name, reference in streams:
            self.assertEqual(readings[name], readings[reference], name)

        # Several streams at once through process substitution: /dev/fd/N.
        script = '"$QUORL" ' + " ".join("<(cat %s)" % shlex.quote(name) for name in names)
        substituted = subprocess.run(["bash", "-c", script], cwd=self.dir, capture_output=True,
                                     env=dict(os.environ, QUORL=QUORL), timeout=600)
        self.assertClean(substituted)
        substituted = rows(substituted.stdout)
        self.assertEqual(len(substituted), len(names))

        for index, name in enumerate(names):
            with self.subTest(stream=name):
                self.assertEqual(substituted[index][1:], readings[name], "<(cat %s)" % name)
                piped = run("/dev/stdin", piped=(self.dir / name).read_bytes())
                self.assertClean(piped)
                self.assertEqual(rows(piped.stdout)[0][1:], readings[name], "piped")
                with open(self.dir / name, "rb") as stdin:
                    redirected = subprocess.run([QUORL, "/dev/stdin"], stdin=stdin,
                                                capture_output=True, timeout=600)
                self.assertClean(redirected)
                self.assertEqual(rows(redirected.stdout)[0][1:], readings[name], "< %s" % name)


class ClosedOutputTest(TempDirTest):
    """Output that nobody reads: the run ends quietly, by SIGPIPE or with
    status 0, and leaves its input as it was."""

    def digests(self, names):
        return {name: hashlib.sha256((self.dir / name).read_bytes()).hexdigest() for name in names}

    def test_a_pipe_closed_by_its_reader_ends_the_run_quietly(self):
        write_wav(self.dir / "a.wav", 48000, 1, sine(1000, 0.5, 1, 48000))
        write_wav(self.dir / "b.wav", 44100, 2, sine(440, 0.25, 1, 44100) * 2)
        before = self.digests(["a.wav", "b.wav"])
        # Many short rows, far more than a pipe holds (64 KiB): quorl is still
        # writing when head has gone.
        many = ["a.wav", "b.wav"] + ["missing-%d.wav" % i for i in range(4000)] + ["a.wav"]
        self.assertGreater(len(run(*many, cwd=self.dir).stdout), 4 * 65536)
        for label, arguments, tail in (("two files", ["a.wav", "b.wav"], '| head -1'),
                                       ("many files", many, '| head -1'),
                                       ("no standard output", ["a.wav", "b.wav"], '>&-')):
            with self.subTest(label):
                script = '"$QUORL" "$@" 2>err %s; exit "${PIPESTATUS[0]}"' % tail
                result = subprocess.run(["bash", "-c", script, "bash", *arguments], cwd=self.dir,
                                        capture_output=True, env=dict(os.environ, QUORL=QUORL),
                                        timeout=600)
                self.assertIn(result.returncode, (0, 128 + signal.SIGPIPE), result)
                self.assertEqual((self.dir / "err").read_bytes(), b"")
                self.assertEqual(result.stdout, b"" if tail == '>&-' else HEADER)
                self.assertEqual(self.digests(["a.wav", "b.wav"]), before)

    def test_other_failed_writes_let_the_run_go_on(self):
        write_wav(self.dir / "a.wav", 48000, 1, sine(1000, 0.5, 1, 48000))
        with open("/dev/full", "wb") as full:
            result = subprocess.run([QUORL, "a.wav", "missing.wav", "a.wav"], cwd=self.dir,
                                    stdout=full, stderr=subprocess.PIPE, timeout=600)
        self.assertEqual((result.returncode, result.stderr), (0, b""))
