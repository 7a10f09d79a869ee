"""Memory over a long run, and memcheck over odd and damaged files."""

import shutil
import subprocess
import unittest
from pathlib import Path

from support import (QUORL, SANITIZED, SHARED, TempDirTest, ffmpeg, make_failures, nan_row, peak_rss, row_lines,
                     split_output)


class FlatMemoryTest(TempDirTest):
    """Nothing a file leaves behind adds up over a long run."""

    def run_measured(self, arguments):
        """quorl's own peak resident set (KiB) and its standard output."""
        status, peak = peak_rss(QUORL, arguments, self.dir, timeout=300)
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

    def test_frames_stated_in_gigabytes_are_refused_not_allocated(self):
        """Monkey's Audio files of 181 bytes to 8 KB whose headers state
        frames of hundreds of megabytes to gigabytes (found by fuzzing) read
        nan. The libraries took up to 4 GB for each before their blocks were
        bounded, and two read as figures (silence, and -1.5 LUFS)."""
        inputs = sorted(Path(__file__).parent.parent.joinpath("fuzz", "regressions").glob("ape-*"))
        self.assertGreaterEqual(len(inputs), 8)
        peak, out = self.run_measured([str(path) for path in inputs])
        self.assertEqual(row_lines(out), [nan_row(path.name) for path in inputs])
        if not SANITIZED:
            self.assertLess(peak, 1024 * 1024, "peak RSS %d KiB" % peak)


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
