"""quorl-report on broadcast masters: each programme of tracks, over its span or the whole, reads
as FFmpeg's ebur128 reads the same channels joined (within 0.1 LU integrated, 0.3 LU of range,
0.1 dB of true peak); the span given in seconds or in the file's own timecode; a file of several
tracks says how many were measured; the timecode on the page and in the JSON; each channel's true
peak; the requests a file cannot meet answered row by row while the run goes on; malformed
options refused before anything is measured."""

import csv
import io
import json
import subprocess
import tempfile
import unittest
from pathlib import Path

import masters
from support import ffmpeg, rows, run
from test_report import REPORT, report, validate


LOUDNESS = 0.1
RANGE = 0.3
PEAK = 0.1


def tracks_text(picks, mono):
    """TRACKS as a user writes it for the picks: track numbers and ranges of them where every
    track is mono, else runs of channels of a track (1:3-8)."""
    if mono and all(channel == 1 for _, channel in picks):
        numbers = [track for track, _ in picks]
        items, first = [], numbers[0]
        for previous, track in zip(numbers, numbers[1:] + [None]):
            if track != previous + 1:
                items.append(str(first) if first == previous else f"{first}-{previous}")
                first = track
        return ",".join(items)
    items = []
    for track, channel in picks:
        if items and items[-1][0] == track and items[-1][2] == channel - 1:
            items[-1][2] = channel
        else:
            items.append([track, channel, channel])
    return ",".join(f"{t}:{a}" if a == b else f"{t}:{a}-{b}" for t, a, b in items)


def probe(path):
    done = subprocess.run(["ffprobe", "-v", "error", "-show_entries", "stream=codec_type,channels,start_time:"
                           "format=start_time", "-of", "json", str(path)], capture_output=True, check=True)
    return json.loads(done.stdout)


def audio_offsets(path):
    """Each audio track's start from the start of the file, in seconds: where the reference's own
    seconds (from the track's first sample, for a programme of one MPEG-TS track) fall in ours."""
    info = probe(path)
    origin = float(info["format"].get("start_time", 0.0))
    return [float(s.get("start_time", origin)) - origin for s in info["streams"] if s["codec_type"] == "audio"]


def mono_tracks(path):
    info = probe(path)
    return all(s.get("channels") == 1 for s in info["streams"] if s["codec_type"] == "audio")


def frames_to_seconds(frames, rate):
    numerator, denominator = map(int, rate.split("/"))
    return frames * denominator / numerator


@unittest.skipUnless(masters.ffmpeg_available(), "ffmpeg is not installed")
class ProgrammeTest(unittest.TestCase):
    """Every programme of every master, as FFmpeg reads it."""

    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory(prefix="quorl-programmes-")
        cls.folder = Path(cls.tmp.name)
        cls.masters = [make(cls.folder) for make in masters.MASTERS]
        cls.masters.append(masters.drop_frame_master(cls.folder, "mov"))
        cls.short = masters.mov_short_track(cls.folder)

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def measure(self, path, *options):
        out = self.folder / "out"
        out.mkdir(exist_ok=True)
        result = report("-o", out / "r.html", "--json", out / "r.json", "--csv", out / "r.csv", *options, path)
        self.assertIn(result.returncode, (0, 1), result.stderr)
        self.assertEqual(result.stderr, b"")
        document = json.loads((out / "r.json").read_text())
        validate(self, document)
        return document, (out / "r.html").read_text(), (out / "r.csv").read_text()

    def programme_option(self, master, programme):
        text = tracks_text(programme.picks, mono_tracks(master.path))
        return f"{programme.label}={text}@{programme.layout}"

    def assertAgrees(self, entry, reference, what):
        self.assertTrue(entry["measured"], entry["reasons"])
        got = (entry["integrated_lufs"], entry["range_lu"], entry["max_true_peak_dbtp"])
        expected = (reference.integrated, reference.loudness_range, reference.true_peak)
        print(f"{what}: quorl-report {got}, ffmpeg {tuple(round(v, 3) for v in expected)}")
        self.assertAlmostEqual(got[0], expected[0], delta=LOUDNESS)
        self.assertAlmostEqual(got[1], expected[1], delta=RANGE)
        self.assertAlmostEqual(got[2], expected[2], delta=PEAK)

    def test_each_programme_over_its_span_reads_as_ffmpeg(self):
        for master in self.masters:
            offsets = audio_offsets(master.path)
            options = [o for p in master.programmes for o in ("--programme", self.programme_option(master, p))]
            for programme in master.programmes:
                # The reference's seconds for a programme of one MPEG-TS track count from its
                # first sample; ours from the start of the file.
                shift = offsets[programme.picks[0][0] - 1] if len({t for t, _ in programme.picks}) == 1 else 0.0
                start, end = programme.start + shift, programme.end + shift
                document, _, _ = self.measure(master.path, *options, "--start", repr(start), "--end", repr(end))
                entry = next(e for e in document["files"] if e["programme"] == programme.label)
                with self.subTest(master=master.path.name, programme=programme.label):
                    self.assertAgrees(entry, masters.reference(master.path, programme.picks, programme.layout,
                                                               programme.start, programme.end),
                                      f"{master.path.name} {programme.label} {start:.4f}-{end:.4f} s")
                    self.assertAlmostEqual(entry["range_start_seconds"], start, delta=0.001)
                    self.assertAlmostEqual(entry["range_end_seconds"], end, delta=0.001)
                    self.assertEqual(entry["layout"], programme.layout)
                    self.assertEqual(entry["tracks"], sorted({t for t, _ in programme.picks}))
                    self.assertEqual([(s["track"], s["channel"]) for s in entry["channel_sources"]],
                                     list(programme.picks))

    def test_tracks_that_start_apart_are_aligned_by_their_times(self):
        # The MPEG-TS's AAC track starts 16 ms before its AC-3 track, and both reach their signal
        # at the same moment: a programme of a channel of each, cut by each track's own times.
        ts = self.masters[4]
        picks = ((1, 1), (2, 1))
        start, end = ts.programmes[0].start, ts.programmes[0].end
        document, _, _ = self.measure(ts.path, "--programme", "mixed=1:1,2:1", "--start", repr(start),
                                      "--end", repr(end))
        (entry,) = document["files"]
        self.assertAgrees(entry, masters.reference(ts.path, picks, "stereo", start, end),
                          f"{ts.path.name} AAC L + AC-3 L {start:.4f}-{end:.4f} s")
        self.assertEqual(entry["format"]["codec"].count(" + "), 1, "the two codecs, named")

    def test_each_programme_whole_reads_as_ffmpeg(self):
        for master in self.masters:
            for programme in master.programmes:
                with self.subTest(master=master.path.name, programme=programme.label):
                    document, _, _ = self.measure(master.path, "--programme", self.programme_option(master, programme))
                    (entry,) = document["files"]
                    self.assertAgrees(entry, masters.reference(master.path, programme.picks, programme.layout),
                                      f"{master.path.name} {programme.label} whole")

    def test_the_span_in_the_files_own_timecode(self):
        for master in self.masters:
            if not master.timecode:
                continue
            programme = master.programmes[0]
            separator = ";" if ";" in master.timecode else ":"
            rate = master.frame_rate
            nominal = round(eval(rate))
            start_frames, end_frames = round(programme.start * nominal), round(programme.end * nominal)
            labels = []
            for frames in (start_frames, end_frames):
                seconds, frame = divmod(frames, nominal)
                labels.append(f"10:00:{seconds:02d}{separator}{frame:02d}")
            with self.subTest(master=master.path.name):
                document, html, _ = self.measure(master.path, "--programme", self.programme_option(master, programme),
                                                 "--start", labels[0], "--end", labels[1])
                (entry,) = document["files"]
                start, end = frames_to_seconds(start_frames, rate), frames_to_seconds(end_frames, rate)
                self.assertAgrees(entry, masters.reference(master.path, programme.picks, programme.layout, start, end),
                                  f"{master.path.name} {programme.label} {labels[0]} to {labels[1]}")
                self.assertAlmostEqual(entry["range_start_seconds"], start, delta=0.001)
                self.assertEqual(entry["start_timecode"], master.timecode)
                self.assertAlmostEqual(entry["frame_rate"], eval(rate), places=6)
                # The range, the axis and the figures' times in timecode on the page.
                self.assertIn(f"({labels[0]})", html)
                self.assertIn(f">{master.timecode}</text>", html)
                self.assertIn('class="range-limit"', html)

    def test_a_file_of_several_tracks_says_how_many_were_measured(self):
        for master in self.masters:
            document, html, _ = self.measure(master.path)
            (entry,) = document["files"]
            streams = entry["audio_streams"]
            with self.subTest(master=master.path.name):
                self.assertEqual([s["track"] for s in streams], list(range(1, len(streams) + 1)))
                measured = [s["track"] for s in streams if s["measured"]]
                self.assertEqual(measured, entry["tracks"])
                self.assertEqual(len(measured), 1)
                note = f"1 of {len(streams)} audio tracks measured"
                if len(streams) > 1:
                    self.assertIn(note, entry["notes"])
                    self.assertIn(note[0].upper() + note[1:], html)
                else:
                    self.assertEqual(entry["notes"], [])
                self.assertIsNone(entry["programme"])
                self.assertEqual(entry["start_timecode"], master.timecode)
                # A programme of every track of the file measures them all, and says nothing.
                if [s["channels"] for s in streams] == [1, 1]:
                    document, _, _ = self.measure(master.path, "--programme", "all=1,2")
                    self.assertEqual(document["files"][0]["notes"], [])
                    self.assertTrue(all(s["measured"] for s in document["files"][0]["audio_streams"]))
        # quorl's own row for the file is the report's.
        eight = self.masters[1]
        (name, il, lra, tp), = rows(run(eight.path.name, cwd=eight.path.parent).stdout)
        document, _, _ = self.measure(eight.path)
        self.assertEqual([document["files"][0][k] for k in ("integrated_lufs", "range_lu", "max_true_peak_dbtp")],
                         [il, lra, tp])

    def test_the_tracks_as_the_container_gives_them(self):
        ts = self.masters[4]
        document, html, _ = self.measure(ts.path)
        streams = document["files"][0]["audio_streams"]
        self.assertEqual([(s["channels"], s["layout"], s["language"], s["sample_rate_hz"]) for s in streams],
                         [(2, "stereo", "eng", 48000), (6, "5.1(side)", "fra", 48000)])
        self.assertIn("AAC", streams[0]["codec"])
        document, html, _ = self.measure(self.masters[0].path)
        titles = [s["title"] for s in document["files"][0]["audio_streams"]]
        self.assertEqual(titles, ["Stereo L", "Stereo R"])
        self.assertIn("Stereo L", html)

    def test_each_channels_true_peak(self):
        eight = self.masters[1]
        surround = eight.programmes[1]
        document, html, _ = self.measure(eight.path, "--programme", self.programme_option(eight, surround),
                                         "--start", str(surround.start), "--end", str(surround.end))
        (entry,) = document["files"]
        # Each channel's sine peaks at its level; the LFE's, the loudest, is the maximum.
        expected = [max(p.level for p in channel if p.end > surround.start) for channel in surround.channels]
        for got, level in zip(entry["channel_true_peaks_dbtp"], expected):
            self.assertAlmostEqual(got, level, delta=PEAK)
        self.assertEqual(entry["max_true_peak_dbtp"], max(entry["channel_true_peaks_dbtp"]))
        self.assertEqual(entry["channel_names"][3], "LFE (track 6)")
        self.assertIn("True peak by channel", html)

    def test_tracks_of_different_lengths_are_measured_over_the_shortest(self):
        programme = self.short.programmes[0]
        document, html, _ = self.measure(self.short.path, "--programme", "stereo=1,2", "--start",
                                         str(programme.start))
        (entry,) = document["files"]
        self.assertAgrees(entry, masters.reference(self.short.path, programme.picks, programme.layout,
                                                   programme.start, programme.end), "short track 5 s on")
        self.assertAlmostEqual(entry["range_end_seconds"], 13.0, delta=0.001)
        note = "tracks of different lengths: measured over the shortest, to the end of track 2 at 00:13.0"
        self.assertIn(note, entry["notes"])
        self.assertIn("Tracks of different lengths", html)

    def test_sets_take_programmes_as_members(self):
        eight, sixteen = self.masters[1], self.masters[2]
        out = self.folder / "sets"
        out.mkdir(exist_ok=True)
        result = report("-o", out / "r.html", "--json", out / "r.json", "--csv", out / "r.csv", "--set",
                        "--programme", "stereo=1,2", "--programme", "5.1=3-8@5.1", eight.path, sixteen.path)
        self.assertIn(result.returncode, (0, 1), result.stderr)
        document = json.loads((out / "r.json").read_text())
        validate(self, document)
        self.assertEqual([(e["name"], e["programme"]) for e in document["files"]],
                         [(eight.path.name, "stereo"), (eight.path.name, "5.1"),
                          (sixteen.path.name, "stereo"), (sixteen.path.name, "5.1")])
        sets = {s["programme"]: s for s in document["sets"]}
        self.assertEqual(sorted(sets), ["5.1", "stereo"])
        for label, members in (("stereo", (0, 2)), ("5.1", (1, 3))):
            files = [document["files"][i] for i in members]
            self.assertEqual(sets[label]["files"], [str(eight.path), str(sixteen.path)])
            self.assertTrue(sets[label]["name"].endswith("\u00b7 " + label))
            # The same programme twice, back to back, reads as once.
            self.assertAlmostEqual(sets[label]["integrated_lufs"], files[0]["integrated_lufs"], delta=0.1)
            self.assertEqual(sets[label]["max_true_peak_dbtp"], files[0]["max_true_peak_dbtp"])
        table = list(csv.DictReader(io.StringIO((out / "r.csv").read_text())))
        self.assertEqual([r["programme"] for r in table], ["stereo", "5.1", "stereo", "5.1", "stereo", "5.1"])


@unittest.skipUnless(masters.ffmpeg_available(), "ffmpeg is not installed")
class RequestTest(unittest.TestCase):
    """What a file cannot give is said row by row, and the run goes on; a malformed option is
    refused before anything is measured."""

    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory(prefix="quorl-requests-")
        cls.folder = Path(cls.tmp.name)
        cls.pair = masters.mov_stereo_pair(cls.folder)
        cls.eight = masters.mxf_eight_tracks(cls.folder)
        cls.mixed = masters.mov_mixed_rates(cls.folder)
        cls.ts = masters.ts_two_programmes(cls.folder)

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def rows_of(self, *args, expect=3):
        out = self.folder / "out"
        out.mkdir(exist_ok=True)
        result = report("-o", out / "r.html", "--json", out / "r.json", *args)
        self.assertEqual(result.returncode, expect, result.stderr)
        document = json.loads((out / "r.json").read_text())
        validate(self, document)
        return document["files"], (out / "r.html").read_text()

    def test_requests_a_file_cannot_meet(self):
        cases = [
            (["--programme", "p=9"], self.eight, "no audio track 9: the file has 8 audio tracks"),
            (["--programme", "p=1:1-3"], self.pair, "audio track 1 has 1 channel, no channel 3"),
            (["--programme", "p=1,2"], self.mixed,
             "the tracks have different sample rates: 48 kHz (track 1), 44.1 kHz (track 2)"),
            (["--programme", "p=1,2@5.1"], self.pair, "layout 5.1 has 6 channels, tracks 1,2 give 2"),
            (["--programme", "p=3-8"], self.eight, "6 channels and no layout for them: give one, as p=3-8@5.1"),
            (["--programme", "p=1,2", "--start", "20"], self.pair,
             "the range starts at 00:20.0, after the end of the file at 00:15.0"),
            (["--start", "20"], self.pair, "the range starts at 00:20.0, after the end of the file at 00:15.0"),
            (["--start", "10:00:05:00"], self.ts, "the file has no start timecode to read 10:00:05:00 against"),
            (["--start", "10:00:05:25"], self.pair, "10:00:05:25 is no frame of the file's timecode at 25 fps"),
            (["--start", "10:00:09:00", "--end", "10:00:05:00"], self.pair,
             "the range ends at 00:05.0, not after its start at 00:09.0"),
        ]
        for options, master, reason in cases:
            with self.subTest(options=options):
                # The file the request fails on, and one it does not, in one run.
                files, html = self.rows_of(*options, master.path, self.eight.path if master is not self.eight
                                           else self.pair.path)
                self.assertFalse(files[0]["measured"])
                self.assertEqual(files[0]["status_name"], "bad_request")
                self.assertEqual(files[0]["reasons"], [reason])
                self.assertIn(reason, html.replace("&#39;", "'"))
                self.assertIsNotNone(files[0]["audio_streams"])
                other = files[1]
                self.assertTrue(other["measured"] or other["status_name"] == "bad_request", other["reasons"])

    def test_a_pipe_gives_no_programme(self):
        result = subprocess.run([REPORT, "-o", self.folder / "p.html", "--json", self.folder / "p.json",
                                 "--programme", "p=1,2", "/dev/stdin"], input=self.pair.path.read_bytes(),
                                capture_output=True, timeout=300)
        self.assertEqual(result.returncode, 3, result.stderr)
        (entry,) = json.loads((self.folder / "p.json").read_text())["files"]
        self.assertEqual(entry["reasons"], ["a programme of tracks, or a time in timecode, needs a file that can "
                                            "be read twice, not a pipe or a device"])

    def test_a_damaged_track_fails_its_programme_alone(self):
        path = self.folder / "damaged.mka"
        sine = "aevalsrc='0.1*sin(2*PI*997*t)':s=48000:d=6"
        broken = "aevalsrc='if(eq(n,100000),0/0,0.1*sin(2*PI*440*t))':s=48000:d=6"
        ffmpeg("-f", "lavfi", "-i", sine, "-f", "lavfi", "-i", sine, "-f", "lavfi", "-i", broken,
               "-map", "0", "-map", "1", "-map", "2", "-c:a", "pcm_f32le", path)
        files, _ = self.rows_of("--programme", "good=1,2", "--programme", "bad=1,3", "--programme", "alone=3",
                                path)
        self.assertEqual([(f["programme"], f["measured"], f["status_name"]) for f in files],
                         [("good", True, "ok"), ("bad", False, "damaged_data"), ("alone", False, "damaged_data")])
        self.assertEqual(files[1]["reasons"], ["damaged data"])
        # A track whose data its decoder rejects, the errors it logs told to
        # that track's judge alone: beside it, the other is measured.
        for name, frequency in (("good.flac", 440), ("broken.flac", 997)):
            ffmpeg("-f", "lavfi", "-i", f"sine=f={frequency}:d=6:r=48000", self.folder / name)
        broken = bytearray((self.folder / "broken.flac").read_bytes())
        point = len(broken) * 3 // 4
        broken[point:point + 2048] = bytes((i * 7919) & 0xFF for i in range(2048))
        (self.folder / "broken.flac").write_bytes(bytes(broken))
        flac = self.folder / "flac.mka"
        ffmpeg("-i", self.folder / "good.flac", "-i", self.folder / "broken.flac", "-map", "0", "-map", "1",
               "-c", "copy", flac)
        files, _ = self.rows_of("--programme", "good=1", "--programme", "both=1,2", "--programme", "bad=2", flac)
        self.assertEqual([(f["programme"], f["status_name"]) for f in files],
                         [("good", "ok"), ("both", "damaged_data"), ("bad", "damaged_data")])

    def test_malformed_options_are_usage_errors(self):
        cases = [
            ["--programme", "stereo"], ["--programme", "=1,2"], ["--programme", "p="], ["--programme", "p=0"],
            ["--programme", "p=3-1"], ["--programme", "p=1,,2"], ["--programme", "p=1:"], ["--programme", "p=a"],
            ["--programme", "p=1:2-"], ["--programme", "p=1-2:1"], ["--programme", "p=1@"],
            ["--programme", "p=1@5.2"], ["--programme", "p=1,2@FL+XX"],
            ["--programme", "p=1", "--programme", "p=2"],
            ["--start", "abc"], ["--start", "-5"], ["--start", "1:2:3:4:5"], ["--start", "01:60"],
            ["--start", "1:00:61"], ["--start", "10:00:00:0"], ["--start", "25:00:00:00"], ["--start", ""],
            ["--start", "inf"], ["--end", "nan"], ["--start", "1e3"], ["--start", "50", "--end", "40"],
            ["--start", "50", "--end", "50"],
        ]
        for options in cases:
            with self.subTest(options=options):
                out = self.folder / "usage.html"
                out.unlink(missing_ok=True)
                result = report("-o", out, *options, self.pair.path)
                self.assertEqual(result.returncode, 2, result.stderr)
                self.assertTrue(result.stderr.startswith(b"quorl-report: "), result.stderr)
                self.assertFalse(out.exists(), "nothing is measured")

    def test_times_in_every_form(self):
        # One span in every form it can be written: the same frames measured.
        forms = [("5", "10.5"), ("5.0", "10.50"), ("0:05", "0:10.5"), ("00:05", "00:10.5"), ("00:00:05", "0:00:10.5"),
                 ("10:00:05:00", "00:00:10.5"), ("10:00:05;00", "10.5")]
        figures = []
        for start, end in forms:
            files, _ = self.rows_of("--programme", "s=1,2", "--start", start, "--end", end, self.pair.path, expect=1)
            (entry,) = files
            figures.append((entry["integrated_lufs"], entry["range_lu"], entry["range_start_seconds"],
                            entry["range_end_seconds"]))
        self.assertEqual(len(set(figures)), 1, figures)
        self.assertEqual(figures[0][2:], (5.0, 10.5))


if __name__ == "__main__":
    unittest.main()
