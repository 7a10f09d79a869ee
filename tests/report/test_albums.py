"""quorl-report on a music library: the sample peak and the figures to a
hundredth beside the tenths; mono counted as dual mono, and targets with a
level for mono; channels that count for nothing said."""

import csv
import io
import json
import math
import subprocess
import unittest

from report_reading import ReportPage
from support import TempDirTest, ffmpeg, interleave, sine, write_wav
from test_report import REPORT, report, validate
from test_sets import ffmpeg_summary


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


class DualMonoTest(TempDirTest):
    """--dual-mono counts a mono file as played on two speakers: 3.0 LU above
    itself, as its twin in stereo with the signal on both channels, and as
    FFmpeg's ebur128 filter with dualmono=true; stated on each row it
    changes."""

    def setUp(self):
        super().setUp()
        ffmpeg("-f", "lavfi", "-i", "anoisesrc=color=pink:duration=12:sample_rate=48000:amplitude=0.2:seed=3",
               "-af", "volume='if(lt(t,5),0.3,1)':eval=frame", self.dir / "mono.flac")
        ffmpeg("-i", self.dir / "mono.flac", "-af", "pan=stereo|c0=c0|c1=c0", self.dir / "twin.flac")
        self.names = ["mono.flac", "twin.flac"]

    def test_reads_as_its_stereo_twin(self):
        plain = json_report(self, self.dir, *self.names)["files"]
        document = json_report(self, self.dir, "--dual-mono", "--set", *self.names)
        mono, twin = document["files"]
        self.assertAlmostEqual(mono["integrated_lufs"] - plain[0]["integrated_lufs"], 3.0, delta=0.1 + 1e-9)
        self.assertAlmostEqual(mono["gain_db_hundredths"] - plain[0]["gain_db_hundredths"], -3.01,
                               delta=0.01 + 1e-9)
        self.assertAlmostEqual(mono["integrated_lufs"], twin["integrated_lufs"], delta=0.1 + 1e-9)
        self.assertEqual(mono["range_lu"], twin["range_lu"])
        for key in ("integrated_lufs", "gain_db_hundredths", "range_lu", "max_true_peak_dbtp"):
            self.assertEqual(twin[key], plain[1][key], "the stereo file is as it was: " + key)
        il, _, _ = ffmpeg_summary(["-i", self.dir / "mono.flac", "-af", "ebur128=dualmono=true:peak=true"])
        self.assertAlmostEqual(mono["integrated_lufs"], il, delta=0.1 + 1e-9)
        self.assertEqual([f["format"]["dual_mono"] for f in document["files"]], [True, False])
        self.assertEqual([f["format"]["dual_mono"] for f in plain], [False, False])
        # Both files weigh as two channels in the set: it reads as either.
        self.assertAlmostEqual(document["sets"][0]["integrated_lufs"], twin["integrated_lufs"], delta=0.1 + 1e-9)

        page = ReportPage((self.dir / "r.html").read_text())
        html = (self.dir / "r.html").read_text()
        self.assertEqual(html.count("<span class=\"note\">dual mono</span>"), 1, "on the mono file's row alone")
        self.assertIn("Mono, counted as played on two speakers (dual mono, +3.01 dB)", html)
        self.assertEqual(len(page.summary), 2)
        table = csv_report(self, self.dir, "--dual-mono", *self.names)
        self.assertEqual([row["dual_mono"] for row in table], ["true", "false"])

    def test_a_level_for_mono_judges_mono_files_in_the_same_run(self):
        # The stereo file at -16 LUFS, the mono one at -19: Apple's figures.
        ffmpeg("-i", self.dir / "twin.flac", "-af", "loudnorm=I=-16:TP=-1.5:LRA=20:linear=true:print_format=none",
               "-ar", "48000", self.dir / "stereo-16.flac")
        ffmpeg("-i", self.dir / "mono.flac", "-af", "loudnorm=I=-16:TP=-1.5:LRA=20:linear=true:print_format=none",
               "-ar", "48000", self.dir / "mono-loud.flac")
        document = json_report(self, self.dir, "--target", "apple-podcasts", "stereo-16.flac", "mono-loud.flac")
        stereo, mono = document["files"]
        self.assertEqual(document["target"]["mono_integrated_lufs"], -19.0)
        [criterion] = [c for c in mono["criteria"] if c["name"] == "integrated_loudness"]
        self.assertEqual((criterion["lowest"], criterion["limit"]), (-20.0, -18.0))
        self.assertIn("the target for mono (\u221219.0 LUFS)", criterion["words"])
        self.assertAlmostEqual(mono["gain_db"], -19.0 - mono["integrated_lufs"], delta=1e-9)
        [criterion] = [c for c in stereo["criteria"] if c["name"] == "integrated_loudness"]
        self.assertEqual((criterion["lowest"], criterion["limit"]), (-17.0, -15.0))
        # Counted as two, the mono file is judged as the stereo one.
        dual = json_report(self, self.dir, "--target", "apple-podcasts", "--dual-mono", "mono-loud.flac")
        [criterion] = [c for c in dual["files"][0]["criteria"] if c["name"] == "integrated_loudness"]
        self.assertEqual((criterion["lowest"], criterion["limit"]), (-17.0, -15.0))


class UncountedChannelsTest(TempDirTest):
    """A file that names no positions is weighed by position: past the
    sixth, channels count for nothing, and the report says which and the
    order it took."""

    def test_twelve_channels_with_a_tone_on_the_eighth(self):
        tone = sine(1000, 0.1, 3, 48000)
        silent = [0.0] * len(tone)
        write_wav(self.dir / "twelve.wav", 48000, 12, interleave(*([silent] * 7 + [tone] + [silent] * 4)))
        write_wav(self.dir / "five.wav", 48000, 5, interleave(tone, tone, silent, silent, silent))
        ffmpeg("-i", self.dir / "five.wav", "-af", "pan=5.1|c0=c0|c1=c1|c2=c2|c3=c3|c4=c3|c5=c4",
               self.dir / "named.wav")
        document = json_report(self, self.dir, "twelve.wav", "five.wav", "named.wav")
        twelve, five, named = document["files"]
        self.assertIsNone(twelve["integrated_lufs"])
        self.assertTrue(twelve["silent"])
        self.assertAlmostEqual(twelve["max_true_peak_dbtp"], -20.0, delta=0.1 + 1e-9)
        note = "channels 7-12 not counted: the file names no positions (taken as L R C LFE Ls Rs)"
        self.assertEqual(twelve["format"]["channel_note"], note)
        self.assertEqual(twelve["format"]["uncounted_channels"], [4, 7, 8, 9, 10, 11, 12])
        self.assertEqual((twelve["format"]["positions_named"], twelve["format"]["assumed_order"]),
                         (False, "L R C LFE Ls Rs"))
        self.assertEqual(five["format"]["channel_note"], "the file names no positions: taken as L R C Ls Rs")
        self.assertEqual(five["format"]["uncounted_channels"], [])
        self.assertEqual(named["format"]["channel_note"], None)
        self.assertEqual((named["format"]["positions_named"], named["format"]["assumed_order"]), (True, None))
        self.assertEqual(named["format"]["uncounted_channels"], [4])
        html = (self.dir / "r.html").read_text()
        self.assertIn("Channels 7-12 not counted: the file names no positions (taken as L R C LFE Ls Rs)", html)
        self.assertIn("12 (no positions named, taken as L R C LFE Ls Rs)", html)
        table = csv_report(self, self.dir, "twelve.wav", "named.wav")
        self.assertEqual([row["channel_note"] for row in table], [note, ""])


if __name__ == "__main__":
    unittest.main()
