"""The table on standard output, byte for byte."""

import math

from support import TempDirTest, nan_row, row_lines, rows, run, sine, write_wav


class TableTest(TempDirTest):
    def test_no_arguments_prints_only_the_usage(self):
        result = run()
        self.assertClean(result)
        self.assertEqual(result.stdout, b"Missing arguments\nYou should specify at least one audio file\n"
                                        b"quorl /some/file\n")

    def test_a_missing_file_gets_a_nan_row_and_the_run_goes_on(self):
        write_wav(self.dir / "a.wav", 48000, 1, sine(1000, 0.5, 1, 48000))
        write_wav(self.dir / "c.wav", 48000, 1, sine(1000, 0.25, 1, 48000))
        result = run("a.wav", "b.wav", "c.wav", cwd=self.dir)
        self.assertClean(result)
        self.assertEqual(row_lines(result.stdout), [
            b"a.wav".ljust(40) + b"        -9.0        +0.0          -6.0\n",
            nan_row("b.wav"),
            b"c.wav".ljust(40) + b"       -15.0        +0.0         -12.0\n"])

    def test_silence_reads_minus_infinity_and_a_signed_zero_range(self):
        write_wav(self.dir / "silence.wav", 44100, 2, [0.0] * 44100 * 2 * 5)
        result = run("silence.wav", cwd=self.dir)
        self.assertClean(result)
        self.assertEqual(row_lines(result.stdout),
                         [b"silence.wav".ljust(40) + b"        -inf        +0.0          -inf\n"])

    def test_zero_prints_with_its_sign(self):
        # At 192 kHz the true peak is the sample peak: exactly full scale reads
        # +0.0, a hair below it -0.0.
        square = [1.0 if (i // 100) % 2 else -1.0 for i in range(192000)]
        write_wav(self.dir / "full.wav", 192000, 1, square, bits=32)
        write_wav(self.dir / "below.wav", 192000, 1, [s * 0.999 for s in square], bits=32)
        result = run("full.wav", "below.wav", cwd=self.dir)
        self.assertClean(result)
        full, below = row_lines(result.stdout)
        self.assertTrue(full.endswith(b"          +0.0\n"), full)
        self.assertTrue(below.endswith(b"          -0.0\n"), below)

    def test_display_name_is_the_last_path_component(self):
        write_wav(self.dir / "a.wav", 48000, 1, sine(1000, 0.5, 1, 48000))
        long_name = "a-rather-long-file-name-for-a-podcast-episode-" + "\u00e9" * 4 + ".wav"
        write_wav(self.dir / long_name, 48000, 1, sine(1000, 0.5, 1, 48000))
        (self.dir / "folder").mkdir()
        result = run(str(self.dir / "a.wav"), "./a.wav", long_name, "folder/", "/", "-h", "--help",
                     cwd=self.dir)
        self.assertClean(result)
        measured = b"        -9.0        +0.0          -6.0\n"
        self.assertEqual(row_lines(result.stdout), [
            b"a.wav".ljust(40) + measured,
            b"a.wav".ljust(40) + measured,
            long_name.encode() + measured,  # a long name widens its row
            nan_row("folder"), nan_row("/"), nan_row("-h"), nan_row("--help")])

    def test_the_same_file_twice_reads_the_same(self):
        write_wav(self.dir / "a.wav", 44100, 2, sine(440, 0.3, 6, 44100) * 2)
        result = run("a.wav", "a.wav", cwd=self.dir)
        self.assertClean(result)
        first, second = rows(result.stdout)
        self.assertEqual(first, second)
        self.assertTrue(all(math.isfinite(v) for v in first[1:]))
