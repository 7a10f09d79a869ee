"""The percentage line that counts up in place of each row."""

import shutil
import subprocess
import time
import unittest

from support import HEADER, QUORL, TempDirTest, ffmpeg, nan_row, run, sine, split_output, write_wav

class ProgressTest(TempDirTest):
    def test_percentages_count_up_before_each_row(self):
        write_wav(self.dir / "ten.wav", 48000, 2, sine(1000, 0.3, 10, 48000) * 2)
        write_wav(self.dir / "source.wav", 44100, 2, sine(440, 0.5, 20, 44100) * 2)
        ffmpeg("-i", self.dir / "source.wav", self.dir / "whole.flac")
        ffmpeg("-i", self.dir / "source.wav", self.dir / "damaged.flac")
        data = bytearray((self.dir / "damaged.flac").read_bytes())
        point = len(data) * 3 // 4
        data[point:point + 4096] = bytes((i * 7919) & 0xFF for i in range(4096))
        (self.dir / "damaged.flac").write_bytes(bytes(data))

        result = run("ten.wav", "missing.wav", "damaged.flac", "whole.flac", cwd=self.dir)
        self.assertClean(result)
        (ten, ten_row), (missing, missing_row), (damaged, damaged_row), (whole, whole_row) = \
            split_output(result.stdout)

        for name, shown in (("ten.wav", ten), ("whole.flac", whole)):
            with self.subTest(file=name):
                self.assertGreaterEqual(len(shown), 2)
                self.assertEqual(shown, sorted(shown), "percentages never fall back")
                self.assertEqual(shown[-1], 100, "an exact length ends at 100")
                self.assertLess(shown[0], 100)
        self.assertTrue(ten_row.startswith(b"ten.wav "))
        self.assertTrue(whole_row.startswith(b"whole.flac "))
        self.assertEqual(missing, [], "a file that fails to open shows no progress")
        self.assertEqual(missing_row, nan_row("missing.wav"))
        self.assertTrue(damaged and damaged[-1] < 100, "progress until the damage")
        self.assertEqual(damaged_row, nan_row("damaged.flac"))

    def test_a_length_that_is_not_known_shows_no_percentage(self):
        # Raw ADTS states no length, and a pipe cannot be read twice to count it.
        write_wav(self.dir / "a.wav", 48000, 1, sine(1000, 0.5, 3, 48000))
        ffmpeg("-i", self.dir / "a.wav", "-c:a", "aac", "-f", "adts", self.dir / "a.aac")
        result = run("/dev/stdin", piped=(self.dir / "a.aac").read_bytes())
        self.assertClean(result)
        [(shown, row)] = split_output(result.stdout)
        self.assertEqual(shown, [])
        self.assertEqual(row[:40], b"stdin".ljust(40))

    def test_a_ten_minute_file_writes_about_140_lines(self):
        # The converter asks for input in pieces of about four seconds.
        ffmpeg("-f", "lavfi", "-i", "sine=frequency=440:duration=600:sample_rate=44100",
               "-ac", "2", self.dir / "long.flac")
        result = run("long.flac", cwd=self.dir)
        self.assertClean(result)
        [(shown, row)] = split_output(result.stdout)
        self.assertGreaterEqual(len(shown), 130)
        self.assertLessEqual(len(shown), 150)
        self.assertEqual(shown, sorted(shown))
        self.assertEqual(shown[-1], 100)


@unittest.skipUnless(shutil.which("tmux"), "tmux is not installed")
class TerminalTest(TempDirTest):
    def test_the_screen_ends_with_one_row_per_file(self):
        write_wav(self.dir / "a.wav", 48000, 2, sine(1000, 0.3, 12, 48000) * 2)
        write_wav(self.dir / "b.wav", 44100, 1, sine(500, 0.5, 9, 44100))
        session = "quorl-%d" % time.monotonic_ns()
        command = "%s a.wav missing.wav b.wav; tmux wait-for -S %s; sleep 60" % (QUORL, session)
        subprocess.run(["tmux", "-L", session, "new-session", "-d", "-s", session, "-x", "120",
                        "-y", "30", "-c", str(self.dir), command], check=True)
        try:
            subprocess.run(["tmux", "-L", session, "wait-for", session], check=True, timeout=600)
            screen = subprocess.run(["tmux", "-L", session, "capture-pane", "-p", "-t", session],
                                    check=True, capture_output=True).stdout
        finally:
            subprocess.run(["tmux", "-L", session, "kill-server"], capture_output=True)
        lines = [line.rstrip() for line in screen.decode().splitlines() if line.strip()]
        expected = run("a.wav", "missing.wav", "b.wav", cwd=self.dir).stdout
        table = [HEADER.decode().rstrip()] + [
            line.decode().rstrip() for _, line in split_output(expected)]
        self.assertEqual(lines, table)
