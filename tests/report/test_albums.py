"""quorl-report on a music library: the sample peak and the figures to a
hundredth beside the tenths."""

import csv
import io
import json
import math
import subprocess
import unittest

from support import TempDirTest, ffmpeg, interleave, sine, write_wav
from test_report import REPORT, report, validate


def json_report(test, folder, *args):
    result = report("-o", test.dir / "r.html", "--json", test.dir / "r.json", *args, cwd=folder)
    test.assertIn(result.returncode, (0, 1), result.stderr)
    test.assertEqual(result.stderr, b"")
    document = json.loads((test.dir / "r.json").read_text())
    validate(test, document)
    return document


def csv_report(test, folder, *args):
    result = subprocess.run([REPORT, "-o", test.dir / "r.html", "--csv", "-", *args], cwd=folder,
                            capture_output=True)
    test.assertIn(result.returncode, (0, 1), result.stderr)
    return list(csv.DictReader(io.StringIO(result.stdout.decode(), newline="")))


class HundredthsTest(TempDirTest):
    """Gains and peaks to a hundredth and peaks as magnitudes, as taggers
    write them, beside the tenths; the sample peak is the largest sample as
    read, not oversampled."""

    def setUp(self):
        super().setUp()
        # A tone at a quarter of the rate, its samples at 45 degrees to its
        # crests: each sample is 0.7071 of the crest, 3.01 dB below the true
        # peak between them.
        rate = 48000
        tone = [0.5 * math.sin(2 * math.pi * 12000 * i / rate + math.pi / 4) for i in range(rate * 5)]
        write_wav(self.dir / "quarter.wav", rate, 2, interleave(tone, tone), bits=32)
        # Noise whose largest sample is known: the loudest of what was
        # written, at 16 bits.
        ffmpeg("-f", "lavfi", "-i", "anoisesrc=color=pink:duration=7:sample_rate=44100:amplitude=0.3:seed=5",
               "-ac", "2", "-c:a", "pcm_s16le", self.dir / "pink.wav")
        raw = subprocess.run(["ffmpeg", "-v", "error", "-i", self.dir / "pink.wav", "-f", "f32le", "-"],
                             capture_output=True, check=True).stdout
        self.pink_peak = max(abs(v) for v in memoryview(raw).cast("f"))
        self.names = ["quarter.wav", "pink.wav"]

    def test_json(self):
        document = json_report(self, self.dir, "--set", *self.names)
        quarter, pink = document["files"]
        self.assertAlmostEqual(quarter["max_sample_peak_linear"], 0.5 * math.sqrt(0.5), delta=1e-6)
        self.assertAlmostEqual(quarter["max_sample_peak_dbfs_hundredths"], -9.03, delta=0.005 + 1e-9)
        self.assertEqual(quarter["max_sample_peak_dbfs"], -9.0)
        # The crests between the samples; the tone's abrupt ends ring a
        # little above them.
        self.assertAlmostEqual(quarter["max_true_peak_dbtp_hundredths"], -6.02, delta=0.1)
        self.assertAlmostEqual(pink["max_sample_peak_linear"], self.pink_peak, delta=1e-6)
        for entry in document["files"] + document["sets"]:
            with self.subTest(name=entry["name"]):
                # The tenths are the judged figures; the hundredths round to
                # within half a tenth of them, the magnitudes to the hundredths.
                self.assertLessEqual(abs(entry["gain_db_hundredths"] - entry["gain_db"]), 0.05 + 1e-9)
                self.assertLessEqual(abs(entry["max_true_peak_dbtp_hundredths"] - entry["max_true_peak_dbtp"]),
                                     0.05 + 1e-9)
                self.assertLessEqual(abs(entry["max_sample_peak_dbfs_hundredths"] - entry["max_sample_peak_dbfs"]),
                                     0.05 + 1e-9)
                for peak in ("max_true_peak", "max_sample_peak"):
                    linear = entry[peak + "_linear"]
                    unit = "dbtp" if peak == "max_true_peak" else "dbfs"
                    self.assertAlmostEqual(20 * math.log10(linear), entry["%s_%s_hundredths" % (peak, unit)],
                                           delta=0.005 + 1e-5)
                self.assertLessEqual(entry["max_sample_peak_linear"], entry["max_true_peak_linear"])
                self.assertEqual(round(entry["gain_db_hundredths"], 2), entry["gain_db_hundredths"])
        [whole] = document["sets"]
        self.assertEqual(whole["max_sample_peak_linear"], max(f["max_sample_peak_linear"] for f in document["files"]))

    def test_csv_gives_hundredths_and_six_decimals(self):
        table = csv_report(self, self.dir, *self.names)
        for row in table:
            self.assertRegex(row["gain_db_hundredths"], r"^-?\d+\.\d\d$")
            self.assertRegex(row["max_true_peak_dbtp_hundredths"], r"^-?\d+\.\d\d$")
            self.assertRegex(row["max_sample_peak_linear"], r"^\d\.\d{6}$")
            self.assertRegex(row["max_true_peak_linear"], r"^\d\.\d{6}$")
            self.assertRegex(row["gain_db"], r"^-?\d+\.\d$")

    def test_silence_has_no_peak_in_decibels(self):
        ffmpeg("-f", "lavfi", "-i", "anullsrc=r=48000:cl=stereo", "-t", "2", self.dir / "silence.flac")
        [entry] = json_report(self, self.dir, "silence.flac")["files"]
        self.assertEqual((entry["max_sample_peak_linear"], entry["max_true_peak_linear"]), (0, 0))
        for key in ("max_sample_peak_dbfs", "max_sample_peak_dbfs_hundredths", "max_true_peak_dbtp_hundredths",
                    "gain_db_hundredths"):
            self.assertIsNone(entry[key], key)


if __name__ == "__main__":
    unittest.main()
