"""quorl-report's sets, gain to target, JSON for scripts and CSV: a set's
figures against FFmpeg's ebur128 filter on the same files joined, a set of
one against its file's row, the gain applied with sox and measured again,
the queries a script would write, and the CSV read back."""

import csv
import io
import json
import os
import re
import shutil
import subprocess
import unittest

from support import TempDirTest, damage, ffmpeg, rows, run
from report_reading import ReportPage, page_number
from test_report import REPORT, exit_status, report, validate

SUMMARY = re.compile(r"Summary:\s+Integrated loudness:\s+I:\s+(\S+) LUFS.*?LRA:\s+(\S+) LU.*?Peak:\s+(\S+) dBFS",
                     re.S)


def ffmpeg_summary(args):
    result = subprocess.run(["ffmpeg", "-nostdin", "-hide_banner", "-nostats", *map(str, args), "-f", "null", "-"],
                            capture_output=True, text=True, check=True)
    # The filter graph is set up once for nothing before it is set up for
    # the audio: the last summary is the one.
    summaries = SUMMARY.findall(result.stderr)
    assert summaries, result.stderr[-2000:]
    return [float(v) for v in summaries[-1]]


def ffmpeg_joined(folder, names):
    """FFmpeg's ebur128 filter on the files played one after another, as
    its concat filter joins their decoded audio. Where they differ in rate
    or layout, each is made stereo at 48 kHz first: a mono file at -3 dB on
    each side for the loudness, so that it weighs as mono does, and at full
    scale on each for the true peak."""
    probe = [subprocess.run(["ffprobe", "-v", "error", "-select_streams", "a:0", "-show_entries",
                             "stream=sample_rate,channels", "-of", "csv=p=0", folder / n],
                            capture_output=True, text=True, check=True).stdout.strip() for n in names]
    alike = len(set(probe)) == 1

    def joined(mono_gain):
        args, chains = [], []
        for i, (name, streams) in enumerate(zip(names, probe)):
            args += ["-i", folder / name]
            if alike:
                chains.append("[%d:a]anull[a%d]" % (i, i))
                continue
            upmix = "pan=stereo|c0=%g*c0|c1=%g*c0," % (mono_gain, mono_gain) if streams.endswith(",1") else ""
            chains.append("[%d:a]%saresample=48000,aformat=sample_fmts=flt:channel_layouts=stereo[a%d]" %
                          (i, upmix, i))
        inputs = "".join("[a%d]" % i for i in range(len(names)))
        return ffmpeg_summary(args + ["-filter_complex", ";".join(chains) +
                                      ";%sconcat=n=%d:v=0:a=1,ebur128=peak=true" % (inputs, len(names))])

    if alike:
        return joined(1.0)
    il, lra, _ = joined(0.70711)
    return [il, lra, joined(1.0)[2]]


def pink(path, seconds, amplitude, seed, rate=48000, channels=2, sections=None, silence=0.0):
    """Pink noise, louder and quieter in sections where given, and followed
    by digital silence where asked."""
    volume = ",volume='%s':eval=frame" % sections if sections else ""
    layout = "" if channels == 1 else ",pan=stereo|c0=c0|c1=0.8*c0"
    pad = ",apad=pad_dur=%g" % silence if silence else ""
    ffmpeg("-f", "lavfi", "-i",
           "anoisesrc=color=pink:duration=%g:sample_rate=%d:amplitude=%g:seed=%d" % (seconds, rate, amplitude, seed),
           "-af", "lowpass=f=15000" + volume + layout + pad, path)


def speech(path, text, amplitude, speed):
    subprocess.run(["espeak-ng", "-a", str(amplitude), "-s", str(speed), "-w", str(path), text], check=True)


EPISODE = ("Welcome back to the programme. Today we talk about loudness, the meters that read it, and the "
           "people who deliver audio to broadcasters every day, and what they check before it goes out. ") * 3


def make_case(folder, case):
    """The files of one case, and those of them that are measured."""
    if case == "album":
        pink(folder / "01 intro.flac", 21, 0.2, 1, sections="if(lt(t,8),0.3,1)")
        pink(folder / "02 loud.flac", 22, 0.6, 2)
        pink(folder / "03 ballad.flac", 24, 0.1, 3, sections="if(lt(t,12),1,0.4)")
        names = ["01 intro.flac", "02 loud.flac", "03 ballad.flac"]
        return names, names
    if case == "speech":
        names = ["e1.wav", "e2.wav", "e3.wav"]
        for name, amplitude, speed in zip(names, (60, 120, 90), (150, 170, 140)):
            speech(folder / name, EPISODE, amplitude, speed)
        return names, names
    if case == "rates":
        pink(folder / "a44.flac", 20, 0.3, 4, rate=44100)
        pink(folder / "b48.flac", 21, 0.1, 5)
        pink(folder / "c44.flac", 20, 0.5, 6, rate=44100, sections="if(lt(t,10),0.5,1)")
        names = ["a44.flac", "b48.flac", "c44.flac"]
        return names, names
    if case == "mono":
        pink(folder / "st1.flac", 20, 0.3, 7)
        pink(folder / "mono.flac", 22, 0.4, 8, channels=1)
        pink(folder / "st2.flac", 20, 0.15, 9)
        names = ["st1.flac", "mono.flac", "st2.flac"]
        return names, names
    if case == "silent":
        pink(folder / "before.flac", 20, 0.3, 10)
        ffmpeg("-f", "lavfi", "-i", "anullsrc=r=48000:cl=stereo", "-t", "20", folder / "silence.flac")
        pink(folder / "after.flac", 20, 0.2, 11)
        names = ["before.flac", "silence.flac", "after.flac"]
        return names, names
    if case == "short":
        pink(folder / "long1.flac", 20, 0.3, 12)
        # As loud as the rest: with no block of its own, it counts in the
        # blocks across its joins, as in the joined file.
        pink(folder / "sting.flac", 0.3, 0.2, 13)
        pink(folder / "long2.flac", 21, 0.1, 14)
        names = ["long1.flac", "sting.flac", "long2.flac"]
        return names, names
    if case == "short tracks":
        # Tracks of a few tenths of a second to a few seconds, none on whole
        # steps, some ending in silence as a fade would: the blocks and
        # parts of a step at every join weigh.
        tracks = [(0.25, 0.3, 0), (0.73, 0.05, 0.12), (1.31, 0.5, 0), (0.15, 0.2, 0.06), (2.07, 0.1, 0.3),
                  (0.04, 0.6, 0), (0.93, 0.25, 0.21), (3.12, 0.15, 0), (0.38, 0.4, 0.05)]
        names = []
        for i, (seconds, amplitude, silence) in enumerate(tracks):
            names.append("%02d.flac" % (i + 1))
            pink(folder / names[-1], seconds, amplitude, 50 + i, silence=silence)
        return names, names
    if case == "short and long":
        names = []
        for i, (seconds, amplitude, silence) in enumerate([(31.43, 0.2, 1.5), (0.55, 0.5, 0), (1.76, 0.05, 0.2),
                                                           (24.07, 0.4, 0), (0.3, 0.3, 0.4), (27.91, 0.1, 2.2)]):
            names.append("%02d.flac" % (i + 1))
            sections = "if(lt(mod(t,6),2),0.2,1)" if seconds > 20 else None
            pink(folder / names[-1], seconds, amplitude, 60 + i, sections=sections, silence=silence)
        return names, names
    if case == "damaged":
        pink(folder / "good1.flac", 20, 0.3, 15)
        pink(folder / "broken.flac", 20, 0.3, 16)
        damage(folder / "broken.flac")
        pink(folder / "good2.flac", 21, 0.1, 17)
        return ["good1.flac", "broken.flac", "good2.flac"], ["good1.flac", "good2.flac"]
    raise ValueError(case)


def json_report(test, folder, *args):
    result = report("-o", test.dir / "r.html", "--json", test.dir / "r.json", *args, cwd=folder)
    test.assertEqual(result.stderr, b"")
    document = json.loads((test.dir / "r.json").read_text())
    validate(test, document)
    test.assertEqual(result.returncode, exit_status(document))
    return document


class SetAgainstFfmpegTest(TempDirTest):
    """A set's IL, LRA and TP are FFmpeg's for the files joined, within
    0.1 LU, 0.2 LU and 0.1 dB, on tracks of any length: the set reads its
    files' 100 ms energies laid end to end, with the blocks across each
    join."""

    def test_cases(self):
        for case in ("album", "speech", "rates", "mono", "silent", "short", "short tracks", "short and long",
                     "damaged"):
            with self.subTest(case=case):
                folder = self.dir / case
                folder.mkdir()
                names, measured = make_case(folder, case)
                document = json_report(self, folder, "--set", *names)
                [entry] = document["sets"]
                self.assertEqual(entry["files"], names)
                self.assertEqual(entry["measured_files"], len(measured))
                self.assertEqual(entry["left_out"], [n for n in names if n not in measured])
                il, lra, tp = ffmpeg_joined(folder, measured)
                self.assertAlmostEqual(entry["integrated_lufs"], il, delta=0.1 + 1e-9)
                self.assertAlmostEqual(entry["range_lu"], lra, delta=0.2 + 1e-9)
                self.assertAlmostEqual(entry["max_true_peak_dbtp"], tp, delta=0.1 + 1e-9)
                files = {f["path"]: f for f in document["files"]}
                self.assertEqual(entry["max_true_peak_dbtp"],
                                 max(files[n]["max_true_peak_dbtp"] for n in measured
                                     if files[n]["max_true_peak_dbtp"] is not None))
                if case == "damaged":
                    self.assertEqual(files["broken.flac"]["status_name"], "damaged_data")
                    self.assertIn("1 of 3 files not measured, left out of its figures", entry["reasons"])
                if case == "short":
                    self.assertTrue(files["sting.flac"]["too_short"])
                    self.assertIsNone(files["sting.flac"]["integrated_lufs"])
                if case == "silent":
                    self.assertTrue(files["silence.flac"]["silent"])
                    self.assertIsNone(files["silence.flac"]["max_true_peak_dbtp"])


class SetOfOneTest(TempDirTest):
    def test_set_of_one_is_the_files_row(self):
        pink(self.dir / "one.flac", 20, 0.3, 21, sections="if(lt(t,7),0.2,1)")
        pink(self.dir / "other.flac", 5, 0.4, 22)
        document = json_report(self, self.dir, "--set-by-folder", "one.flac", "sub/missing.wav")
        [(name, il, lra, tp)] = rows(run("one.flac", cwd=self.dir).stdout)
        one = document["sets"][0]
        self.assertEqual(one["files"], ["one.flac"])
        keys = ["integrated_lufs", "range_lu", "max_true_peak_dbtp", "max_true_peak_seconds", "max_momentary_lufs",
                "max_short_term_lufs", "range_low_lufs", "range_high_lufs", "gain_db", "true_peak_after_gain_dbtp"]
        self.assertEqual({k: one[k] for k in keys}, {k: document["files"][0][k] for k in keys})
        self.assertEqual([one["integrated_lufs"], one["range_lu"], one["max_true_peak_dbtp"]], [il, lra, tp])
        self.assertEqual([c["name"] for c in one["criteria"]], [c["name"] for c in document["files"][0]["criteria"]])
        # The folder of nothing measured is a set not measured.
        empty = document["sets"][1]
        self.assertEqual((empty["name"], empty["measured"], empty["verdict"]), ("sub", False, "not measured"))
        self.assertIsNone(empty["integrated_lufs"])
        self.assertEqual(document["set_counts"], {"pass": 0, "fail": 1, "not_measured": 1})

    def test_sets_by_folder_and_their_order(self):
        for folder in ("b", "a"):
            (self.dir / folder).mkdir()
        for name, seed in (("b/2.flac", 1), ("a/1.flac", 2), ("b/1.flac", 3)):
            pink(self.dir / name, 3, 0.3, seed)
        document = json_report(self, self.dir, "--set-by-folder", "b/2.flac", "a/1.flac", "b/1.flac")
        self.assertEqual([(s["name"], s["files"]) for s in document["sets"]],
                         [("b", ["b/2.flac", "b/1.flac"]), ("a", ["a/1.flac"])])
        result = report("--set", "--set-by-folder", "a/1.flac", cwd=self.dir)
        self.assertEqual(result.returncode, 2)


class SetAtTheTopTest(TempDirTest):
    """The top of the page judges the sets as the exit status does: two
    steady tones that pass each make a set whose range passes or not."""

    def test_a_set_of_files_that_pass(self):
        for name, level in (("quiet.flac", -24.0), ("loud.flac", -22.0)):
            # 997 Hz on both channels at full scale reads 0 LUFS.
            wave = "%g*sin(2*PI*997*t)" % 10 ** (level / 20)
            ffmpeg("-f", "lavfi", "-i", "aevalsrc=%s|%s:s=48000:d=10" % (wave, wave), self.dir / name)
        for max_lra, status in (("1", 1), ("3", 0)):
            with self.subTest(max_lra=max_lra):
                result = report("-o", "r.html", "--json", "r.json", "--set", "--target", "-23", "--tolerance", "2",
                                "--max-lra", max_lra, "quiet.flac", "loud.flac", cwd=self.dir)
                self.assertEqual(result.returncode, status, result.stderr)
                document = json.loads((self.dir / "r.json").read_text())
                self.assertEqual([f["verdict"] for f in document["files"]], ["pass", "pass"])
                [entry] = document["sets"]
                self.assertAlmostEqual(entry["range_lu"], 2.0, delta=0.2)
                page = ReportPage((self.dir / "r.html").read_text())
                [row] = page.set_summary
                self.assertEqual([page_number(row[k]) for k in ("il", "lra", "tp")],
                                 [entry[k] for k in ("integrated_lufs", "range_lu", "max_true_peak_dbtp")])
                self.assertEqual(len(page.summary), 2)
                if status:
                    self.assertEqual(entry["verdict"], "fail")
                    self.assertEqual(page.banner["classes"], ["banner", "fail"])
                    self.assertIn("2 of 2 files pass; 1 set: 0 pass, 1 fail", page.banner["text"])
                    self.assertEqual(page.failing, ["#set-1"])
                    self.assertEqual(row["outcome_class"], "fail")
                    self.assertIn("loudness range", row["verdict"])
                else:
                    self.assertEqual(page.banner["classes"], ["banner", "pass"])
                    self.assertIn("1 set: 1 pass, 0 fail", page.banner["text"])
                    self.assertEqual(page.failing, [])


class GainTest(TempDirTest):
    """The gain brings a file to the target when applied, and the peak after
    it is the one stated."""

    def test_gain_applied_with_sox(self):
        # A steady tone, whose peaks stay low, and quiet noise with a burst.
        ffmpeg("-f", "lavfi", "-i", "sine=f=997:duration=20:sample_rate=48000", "-af", "volume=0.05", "-ac", "2",
               self.dir / "tone.flac")
        pink(self.dir / "burst.flac", 20, 0.05, 31, sections="if(between(t,9,9.5),10,1)")
        for target in ("ebu", "-16"):
            with self.subTest(target=target):
                document = json_report(self, self.dir, "--target", target, "tone.flac", "burst.flac")
                for entry in document["files"]:
                    out = self.dir / ("gained-" + entry["name"] + ".wav")
                    if entry["true_peak_after_gain_dbtp"] <= -0.5:
                        subprocess.run(["sox", self.dir / entry["name"], "-e", "floating-point", "-b", "32", out,
                                        "gain", "%.1f" % entry["gain_db"]], check=True)
                    else:
                        # sox would clip above full scale; FFmpeg's float samples do not.
                        ffmpeg("-i", self.dir / entry["name"], "-af", "volume=%.1fdB" % entry["gain_db"],
                               "-c:a", "pcm_f32le", out)
                    [(_, il, _, tp)] = rows(run(out).stdout)
                    self.assertAlmostEqual(il, document["target"]["integrated_lufs"], delta=0.1 + 1e-9)
                    self.assertAlmostEqual(tp, entry["true_peak_after_gain_dbtp"], delta=0.1 + 1e-9)
                    self.assertEqual(entry["true_peak_after_gain_above_limit"],
                                     entry["true_peak_after_gain_dbtp"] > document["target"]["max_true_peak_dbtp"])
                self.assertEqual([e["true_peak_after_gain_above_limit"] for e in document["files"]], [False, True],
                                 "plain gain is enough for the tone; the burst needs a limiter")


@unittest.skipUnless(shutil.which("jq"), "jq is not installed")
class ScriptTest(TempDirTest):
    """What a script user would write, on the odd files of a delivery."""

    def setUp(self):
        super().setUp()
        pink(self.dir / "loud.flac", 6, 0.6, 41, sections="2")
        pink(self.dir / "quiet.flac", 6, 0.05, 42)
        ffmpeg("-f", "lavfi", "-i", "anullsrc=r=48000:cl=stereo", "-t", "5", self.dir / "silence.flac")
        pink(self.dir / "sting.flac", 0.3, 0.9, 43)
        pink(self.dir / "damaged.flac", 6, 0.3, 44)
        damage(self.dir / "damaged.flac")
        self.names = ["loud.flac", "quiet.flac", "silence.flac", "sting.flac", "damaged.flac", "missing.wav"]
        self.document = json_report(self, self.dir, "--set", "--series", *self.names)

    def jq(self, query):
        result = subprocess.run(["jq", "-c", query, self.dir / "r.json"], capture_output=True, text=True, check=True)
        return json.loads(result.stdout)

    def test_queries(self):
        files = self.document["files"]
        measured = [f["integrated_lufs"] for f in files if f["integrated_lufs"] is not None]
        self.assertEqual(self.jq("[.files[]|select(.measured)|.integrated_lufs]|max"), max(measured))
        self.assertEqual(self.jq("[.files[]|select(.integrated_lufs > -20)|.name]"), ["loud.flac"])
        failing = self.jq("[.files[], .sets[]|.criteria[]|select(.pass|not)|.name]|unique")
        self.assertEqual(failing, ["integrated_loudness", "true_peak"])
        self.assertEqual(self.jq("[.files[]|select(.silent)|.name]"), ["silence.flac"])
        self.assertEqual(self.jq("[.files[]|select(.too_short)|.name]"), ["sting.flac"])
        self.assertEqual(self.jq("[.files[]|select(.measured|not)|.status_name]"), ["damaged_data", "no_such_file"])
        # Python takes the numbers as they are.
        self.assertIsInstance(max(f["max_true_peak_dbtp"] for f in files if f["max_true_peak_dbtp"] is not None),
                              float)

    def test_series_and_times(self):
        loud = self.document["files"][0]
        series = loud["series"]
        self.assertEqual(len(series["momentary_lufs"]), 60)
        self.assertEqual(len(series["true_peak_dbtp"]), 60)
        self.assertEqual(max(series["momentary_lufs"]), loud["max_momentary_lufs"])
        at = round(loud["max_momentary_seconds"] / series["step_seconds"]) - 1
        self.assertEqual(series["momentary_lufs"][at], loud["max_momentary_lufs"])
        self.assertIsNone(self.document["files"][5]["series"])
        self.assertRegex(self.document["analysed_at"], r"^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d[+-]\d\d:\d\d$")
        self.assertEqual(loud["bytes"], (self.dir / "loud.flac").stat().st_size)
        self.assertEqual(self.document["schema_version"], 3)


class CsvTest(TempDirTest):
    NAMES = ["comma, and \"quotes\".flac", "line\nbreak.flac", " padded .flac"]

    def setUp(self):
        super().setUp()
        for seed, name in enumerate(self.NAMES):
            pink(self.dir / name, 4, 0.1 * (seed + 1), seed)
        ffmpeg("-f", "lavfi", "-i", "anullsrc=r=48000:cl=stereo", "-t", "2", self.dir / "silence.flac")
        self.names = self.NAMES + ["silence.flac", "missing.wav"]

    def csv_rows(self, env=None, decimal_comma=False):
        # A target of the user's, so that every target column holds something.
        result = subprocess.run([REPORT, "-o", self.dir / "r.html", "--json", self.dir / "r.json", "--csv", "-",
                                 *(["--csv-decimal-comma"] if decimal_comma else []), "--max-tp", "-1.25",
                                 "--max-lra", "20", "--target-name", "Client, X", "--set", *self.names],
                                cwd=self.dir, capture_output=True, env=env)
        self.assertEqual(result.returncode, 3, result.stderr)
        self.assertNotIn("\u2212", result.stdout.decode(), "data's minus is a hyphen-minus")
        return list(csv.DictReader(io.StringIO(result.stdout.decode(), newline=""),
                                   delimiter=";" if decimal_comma else ",")), \
            json.loads((self.dir / "r.json").read_text())

    def test_read_back_as_the_json(self):
        table, document = self.csv_rows()
        self.assertEqual([r["kind"] for r in table], ["file"] * 5 + ["set"])
        self.assertEqual([r["name"] for r in table[:5]], self.names)
        number_columns = ["integrated_lufs", "range_lu", "max_true_peak_dbtp", "gain_db", "true_peak_after_gain_dbtp",
                          "max_short_term_seconds", "range_low_lufs"]
        for row, entry in zip(table, document["files"] + document["sets"]):
            with self.subTest(name=row["name"]):
                for column in number_columns:
                    self.assertEqual(float(row[column]) if row[column] else None, entry[column])
                for column in ("silent", "too_short", "measured"):
                    expected = "" if entry[column] is None else str(entry[column]).lower()
                    self.assertEqual(row[column], expected)
                self.assertEqual(row["verdict"], entry["verdict"])
                self.assertEqual(row["failing_criteria"].split(),
                                 [c["name"] for c in entry["criteria"] if not c["pass"]])
                self.assertEqual(int(row["over_count"]), entry["over_count"])
                # The reasons are what fails (or why not measured, or who
                # was left out), nothing that passes.
                failing = [c["words"] for c in entry["criteria"] if not c["pass"]]
                reasons = entry["reasons"]
                for reason, words in zip(reasons, failing):
                    self.assertTrue(reason.endswith(" " + words), reason)
                left_out = 1 if entry.get("left_out") else 0
                self.assertEqual(len(reasons), len(failing) + left_out if entry["measured"] else 1)
                self.assertEqual(row["reasons"], "; ".join(reasons))
                # The format's words, unprefixed as its numbers are.
                form = entry.get("format") or {}
                for column in ("container", "codec", "layout"):
                    self.assertEqual(row[column], form.get(column, ""))
                # What every row is judged against: the JSON's target.
                for key, value in document["target"].items():
                    cell = row["target_" + key]
                    self.assertEqual(float(cell) if isinstance(value, float) else cell,
                                     "" if value is None else value, key)
        self.assertEqual(table[4]["status_name"], "no_such_file")
        self.assertEqual(table[5]["files"], "5")
        self.assertEqual(table[0]["codec"], "FLAC (Free Lossless Audio Codec)")
        self.assertEqual([table[0][k] for k in ("target_based_on", "target_title", "target_max_true_peak_dbtp")],
                         ["EBU R 128", "Client, X", "-1.25"])
        self.assertEqual({k for k in table[0] if k.startswith("target_")},
                         {"target_" + k for k in document["target"]})

    def test_numbers_keep_the_dot_under_a_german_locale(self):
        available = subprocess.run(["locale", "-a"], capture_output=True, text=True).stdout.lower().split()
        self.assertIn("de_de.utf8", available, "scripts/install-deps --test makes the locale")
        env = dict(os.environ, LC_ALL="de_DE.UTF-8")
        table, document = self.csv_rows(env)
        self.assertEqual(float(table[0]["integrated_lufs"]), document["files"][0]["integrated_lufs"])
        self.assertRegex(table[0]["integrated_lufs"], r"^-\d+\.\d$")
        self.assertRegex(table[0]["duration_seconds"], r"^\d+\.\d{3}$")
        # The page too: its figures and its drawings' coordinates.
        html = (self.dir / "r.html").read_text()
        page = ReportPage(html)
        for row in page.summary + page.set_summary:
            for key in ("il", "lra", "tp"):
                self.assertRegex(row[key], r"^(?:[+\u2212]?\d+\.\d|\u2212inf|\u2013)$", row["name"])
        coordinates = re.findall(r' (?:x1|y1|width|points)="([^"]*)"', html)
        self.assertTrue(coordinates)
        for value in coordinates:
            self.assertRegex(value, r"^-?\d+\.\d\d(?:[ ,]-?\d+\.\d\d)*$")

    def test_decimal_comma_read_as_a_german_spreadsheet_reads_it(self):
        """--csv-decimal-comma: fields apart by semicolons, numbers with a
        decimal comma, each read back by the German locale's own parser as
        the JSON's number; names with commas and semicolons whole."""
        import locale
        env = dict(os.environ, LC_ALL="de_DE.UTF-8")
        table, document = self.csv_rows(env, decimal_comma=True)
        plain, _ = self.csv_rows()
        self.assertEqual([r["name"] for r in table], [r["name"] for r in plain])
        self.assertEqual(len({len(r) for r in table}), 1)
        previous = locale.setlocale(locale.LC_NUMERIC)
        locale.setlocale(locale.LC_NUMERIC, "de_DE.UTF-8")
        try:
            read = 0
            for row, entry in zip(table, document["files"] + document["sets"]):
                for column in ("integrated_lufs", "range_lu", "max_true_peak_dbtp", "gain_db", "duration_seconds"):
                    value = entry[column] if column in entry else (entry.get("format") or {}).get(column)
                    cell = row[column]
                    self.assertEqual(locale.atof(cell) if cell else None, value, column)
                    self.assertNotIn(".", cell, column)
                    read += bool(cell)
            self.assertGreater(read, 15)
            self.assertEqual(locale.atof(table[0]["target_max_true_peak_dbtp"]), -1.25)
        finally:
            locale.setlocale(locale.LC_NUMERIC, previous)
        # Everything but the numbers reads as in the plain CSV.
        for row, same in zip(table, plain):
            for column in ("kind", "path", "verdict", "reasons", "codec", "target_title", "channels"):
                self.assertEqual(row[column], same[column])


class OutputsTest(TempDirTest):
    def test_outputs_combined_and_refused(self):
        pink(self.dir / "a.flac", 3, 0.3, 1)
        result = report("-o", "r.html", "--json", "r.json", "--csv", "r.csv", "a.flac", cwd=self.dir)
        self.assertIn(result.returncode, (0, 1), result.stderr)
        for name in ("r.html", "r.json", "r.csv"):
            self.assertTrue((self.dir / name).stat().st_size > 0, name)
        self.assertEqual(sorted(p.name for p in self.dir.iterdir()), ["a.flac", "r.csv", "r.html", "r.json"])
        before = (self.dir / "a.flac").read_bytes()
        for args in (["--csv", "a.flac"], ["--csv", "./a.flac"], ["--json", "r.csv", "--csv", "r.csv"],
                     ["-o", "-", "--csv", "-"]):
            with self.subTest(args=args):
                result = report(*args, "a.flac", cwd=self.dir)
                self.assertEqual(result.returncode, 2)
                self.assertEqual((self.dir / "a.flac").read_bytes(), before)


if __name__ == "__main__":
    unittest.main()
