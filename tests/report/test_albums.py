"""quorl-report on a music library: the sample peak and the figures to a
hundredth beside the tenths; mono counted as dual mono, and targets with a
level for mono; channels that count for nothing said."""

import csv
import io
import json
import math
import struct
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
        self.assertIn("the target for mono (-19.0 LUFS)", criterion["words"])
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


def tagged(path, seconds, amplitude, seed, **tags):
    """Pink noise with the tags given (album, album_artist, disc, track,
    REPLAYGAIN_TRACK_GAIN, ...), written by FFmpeg."""
    path.parent.mkdir(parents=True, exist_ok=True)
    args = []
    for key, value in tags.items():
        args += ["-metadata", "%s=%s" % (key, value)]
    ffmpeg("-f", "lavfi", "-i",
           "anoisesrc=color=pink:duration=%g:sample_rate=44100:amplitude=%g:seed=%d" % (seconds, amplitude, seed),
           "-af", "pan=stereo|c0=c0|c1=0.8*c0", *args, path)


class SetByAlbumTest(TempDirTest):
    """--set-by-album: the album the tags name, its discs in two folders one
    set in disc and track order; a file with no album goes with its
    folder's."""

    def setUp(self):
        super().setUp()
        album = dict(album="Double", album_artist="The Band")
        for disc in (1, 2):
            for track in (1, 2, 3):
                tagged(self.dir / "Double" / ("Disc %d" % disc) / ("%02d.flac" % track), 3 + track, 0.1 * track,
                       10 * disc + track, disc="%d/2" % disc, track="%d/3" % track, **album)
        tagged(self.dir / "Single" / "01.flac", 4, 0.2, 99, album="Single", artist="Someone", track="1")
        tagged(self.dir / "Loose" / "take.flac", 4, 0.2, 98)
        # Shuffled, as a tool that lists a library may give them.
        self.names = ["Double/Disc 2/03.flac", "Single/01.flac", "Double/Disc 1/02.flac", "Loose/take.flac",
                      "Double/Disc 2/01.flac", "Double/Disc 1/03.flac", "Double/Disc 1/01.flac",
                      "Double/Disc 2/02.flac"]

    def test_two_discs_are_one_set_in_order(self):
        document = json_report(self, self.dir, "--set-by-album", *self.names)
        sets = [(s["name"], s["files"]) for s in document["sets"]]
        self.assertEqual(sets, [
            ("The Band \u2013 Double", ["Double/Disc %d/%02d.flac" % (d, t) for d in (1, 2) for t in (1, 2, 3)]),
            ("Someone \u2013 Single", ["Single/01.flac"]),
            ("Loose", ["Loose/take.flac"])])
        # The album reads as the files joined in that order.
        joined = json_report(self, self.dir, "--set", *sets[0][1])["sets"][0]
        double = document["sets"][0]
        for key in ("integrated_lufs", "range_lu", "max_true_peak_dbtp", "duration_seconds"):
            self.assertEqual(double[key], joined[key], key)
        self.assertEqual(json_report(self, self.dir, "--set-by-folder", *self.names)["sets"][0]["files"],
                         ["Double/Disc 2/03.flac", "Double/Disc 2/01.flac", "Double/Disc 2/02.flac"],
                         "by folder, each disc is a set of its own, in the order given")
        tags = document["files"][0]["tags"]
        self.assertEqual((tags["album"], tags["album_artist"], tags["disc"], tags["track"]),
                         ("Double", "The Band", "2/2", "3/3"))

    def test_refused_with_another_grouping(self):
        for other in ("--set", "--set-by-folder"):
            result = report(other, "--set-by-album", *self.names, cwd=self.dir)
            self.assertEqual(result.returncode, 2)
            self.assertIn(b"give one of them", result.stderr)


def set_opus_output_gain(path, q78):
    """Sets the output gain of an Ogg Opus file's identification header
    (Q7.8 dB), and the CRC of the page that holds it."""
    data = bytearray(path.read_bytes())
    segments = data[26]
    body = 27 + segments
    assert data[:4] == b"OggS" and data[body:body + 8] == b"OpusHead"
    struct.pack_into("<h", data, body + 16, q78)
    size = body + sum(data[27:body])
    data[22:26] = bytes(4)
    crc = 0
    for byte in data[:size]:
        crc ^= byte << 24
        for _ in range(8):
            crc = ((crc << 1) ^ 0x04C11DB7) & 0xFFFFFFFF if crc & 0x80000000 else (crc << 1) & 0xFFFFFFFF
    struct.pack_into("<I", data, 22, crc)
    path.write_bytes(bytes(data))


class TagAuditTest(TempDirTest):
    """Gain tags beside the gains measured at each tag's reference: a right
    one is not stale, a planted one is, an album's is checked against its
    set; nothing is written to the files."""

    def setUp(self):
        super().setUp()
        for track, (seconds, amplitude) in enumerate(((6, 0.1), (7, 0.3), (5, 0.05)), 1):
            tagged(self.dir / "raw" / ("%02d.flac" % track), seconds, amplitude, track, album="Tagged",
                   album_artist="Band", track=str(track))
        self.raw = ["raw/%02d.flac" % t for t in (1, 2, 3)]
        # The gains to -18 LUFS, as a tagger would write them: the gain to a
        # target of -18 to a hundredth.
        measured = json_report(self, self.dir, "--target", "-18", "--set-by-album", *self.raw)
        self.track_gains = [f["gain_db_hundredths"] for f in measured["files"]]
        self.album_gain = measured["sets"][0]["gain_db_hundredths"]

    def write_tags(self, name, source, **tags):
        args = []
        for key, value in tags.items():
            args += ["-metadata", "%s=%s" % (key, value)]
        ffmpeg("-i", self.dir / source, "-c", "copy", *args, self.dir / name)

    def test_a_stale_tag_is_flagged_and_a_right_one_is_not(self):
        (self.dir / "album").mkdir()
        names = []
        for i, source in enumerate(self.raw):
            gain = 12.0 if i == 1 else self.track_gains[i]
            names.append("album/%02d.flac" % (i + 1))
            self.write_tags(names[-1], source, REPLAYGAIN_TRACK_GAIN="%+.2f dB" % gain,
                            REPLAYGAIN_ALBUM_GAIN="%+.2f dB" % self.album_gain)
        before = {n: ((self.dir / n).read_bytes(), (self.dir / n).stat().st_mtime_ns) for n in names}
        document = json_report(self, self.dir, "--set-by-album", *names)
        for i, entry in enumerate(document["files"]):
            with self.subTest(track=i + 1):
                tags = entry["tags"]
                track, album = tags["gains"]
                self.assertEqual((track["name"], track["reference_lufs"], track["album"]),
                                 ("REPLAYGAIN_TRACK_GAIN", -18, False))
                self.assertEqual((album["name"], album["album"]), ("REPLAYGAIN_ALBUM_GAIN", True))
                self.assertEqual(track["measured_gain_db"], self.track_gains[i])
                self.assertEqual(album["measured_gain_db"], self.album_gain)
                self.assertFalse(album["stale"])
                self.assertEqual(track["stale"], i == 1)
                self.assertEqual(tags["stale"], i == 1)
                if i == 1:
                    self.assertEqual(track["gain_db"], 12.0)
                    self.assertAlmostEqual(track["apart_db"], 12.0 - self.track_gains[i], delta=1e-9)
                    self.assertIn(" dB off, stale", track["words"])
                else:
                    self.assertEqual(track["apart_db"], 0)
                    self.assertIn("within 0.5 dB", track["words"])
        self.assertEqual(before, {n: ((self.dir / n).read_bytes(), (self.dir / n).stat().st_mtime_ns)
                                  for n in names}, "no file is written")
        html = (self.dir / "r.html").read_text()
        self.assertIn("1 file carries stale gain tags", html)
        self.assertEqual(html.count("<span class=\"note\">stale gain tags</span>"), 1)
        table = csv_report(self, self.dir, "--set-by-album", *names)
        self.assertEqual([row["stale_tags"] for row in table], ["", "REPLAYGAIN_TRACK_GAIN", "", ""])
        self.assertEqual(table[1]["replaygain_track_gain_db"], "12.00")
        self.assertEqual(float(table[0]["replaygain_track_gain_measured_db"]), self.track_gains[0])
        self.assertEqual(table[0]["album"], "Tagged")

    def test_an_album_gain_needs_its_set_and_a_gain_its_number(self):
        self.write_tags("one.flac", self.raw[0], REPLAYGAIN_ALBUM_GAIN="-1.00 dB", REPLAYGAIN_TRACK_GAIN="loud",
                        R128_TRACK_GAIN="%d" % round((self.track_gains[0] - 5) * 256))
        [entry] = json_report(self, self.dir, "one.flac")["files"]
        rg_track, rg_album, r128 = entry["tags"]["gains"]
        self.assertEqual((rg_track["gain_db"], rg_track["stale"]), (None, None))
        self.assertIn("is not a gain", rg_track["words"])
        self.assertEqual((rg_album["measured_gain_db"], rg_album["stale"]), (None, None))
        self.assertIn("not checked, the file is in no set", rg_album["words"])
        # R128 at -23 LUFS: 5 dB below ReplayGain's, to a 256th of a dB.
        self.assertEqual(r128["reference_lufs"], -23)
        self.assertAlmostEqual(r128["measured_gain_db"], self.track_gains[0] - 5, delta=0.01 + 1e-9)
        self.assertFalse(r128["stale"])
        self.assertFalse(entry["tags"]["stale"])

    def test_opus_r128_gains_sit_on_the_header_gain(self):
        # The header asks the decoder for +6 dB, which every figure carries:
        # a right R128 gain is of the output, one that ignores the header
        # gain is 6 dB off.
        ffmpeg("-i", self.dir / self.raw[1], "-c:a", "libopus", self.dir / "plain.opus")
        [plain] = json_report(self, self.dir, "--target", "-23", "plain.opus")["files"]
        set_opus_output_gain(self.dir / "plain.opus", 6 * 256)
        [louder] = json_report(self, self.dir, "--target", "-23", "plain.opus")["files"]
        self.assertAlmostEqual(louder["integrated_lufs"] - plain["integrated_lufs"], 6.0, delta=0.1 + 1e-9)
        right = round(louder["gain_db_hundredths"] * 256)
        ignored = round(plain["gain_db_hundredths"] * 256)
        self.write_tags("right.opus", "plain.opus", R128_TRACK_GAIN=right)
        self.write_tags("ignored.opus", "plain.opus", R128_TRACK_GAIN=ignored)
        document = json_report(self, self.dir, "right.opus", "ignored.opus")
        for entry, stale in zip(document["files"], (False, True)):
            self.assertEqual(entry["tags"]["opus_header_gain_db"], 6.0)
            [check] = entry["tags"]["gains"]
            self.assertEqual(check["stale"], stale, entry["name"])
        self.assertIn("Opus header output gain</span> +6.00 dB: applied by the decoder", (self.dir / "r.html").read_text())


if __name__ == "__main__":
    unittest.main()
