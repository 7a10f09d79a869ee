"""quorl-report: the same figures as quorl's rows, the verdicts and the exit
status, names escaped, outputs that appear whole or not at all, the JSON
against its schema, and the page as a browser draws it."""

import json
import math
import os
import pty
import shutil
import signal
import subprocess
import tempfile
import time
import unittest
from pathlib import Path

from report_reading import ReportPage, Timeline, file_order, page_number, scripts_allowed, section_level
from support import SANITIZED, SHARED, TempDirTest, ffmpeg, make_failures, rows, run, sine, write_wav

REPORT = os.environ.get("QUORL_REPORT", "quorl-report")
SYNTHETIC = os.environ.get("QUORL_SYNTHETIC_REPORT", "quorl_synthetic_report")
ROOT = Path(__file__).resolve().parents[2]
SCHEMA = ROOT / "report" / "data" / "quorl-report.schema.json"
AGREEMENT = ROOT / "bench" / ".cache" / "agreement"
# The files of a page beyond which it is a library's (model/ReportContents.h).
LIBRARY_FILES = 100
# Where the browser test leaves its screenshot of a report of real files
# (docs/quorl-report.png is one, taken once).
ARTIFACTS = os.environ.get("QUORL_ARTIFACTS")


def report(*args, cwd=None, stdin=None, stderr=None, timeout=600):
    """Runs quorl-report, stdin (bytes) on its standard input; returns the
    completed process (bytes)."""
    return subprocess.run([REPORT, *[os.fsencode(a) for a in args]], cwd=cwd, input=stdin,
                          capture_output=stderr is None, stderr=stderr, timeout=timeout)


def figure(value):
    """A figure as quorl's table prints it."""
    return "nan" if math.isnan(value) else "%+.1f" % value


def page_figure(text):
    """A figure as the page writes it (a true minus sign, no sign on zero, a
    dash for none), as quorl's table prints it. quorl's -0.0 (a level just
    below zero, rounded) is the page's 0.0."""
    return figure(page_number(text))


def unsigned_zero(text):
    return "+0.0" if text == "-0.0" else text


def json_figure(entry, key):
    """A figure of the JSON as quorl prints it: null is -inf in a file
    measured, nan in one that was not."""
    value = entry[key]
    if value is None:
        return "-inf" if entry["measured"] else "nan"
    return "%+.1f" % value


def report_failures(folder):
    """make_failures's files but the folder among them, which quorl-report
    walks for its files (test_library) where quorl gives it a row."""
    files, damaged = make_failures(folder)
    return [(name, measured) for name, measured in files if not (folder / name).is_dir()], damaged


def validate(test, document):
    import jsonschema
    schema = json.loads(SCHEMA.read_text())
    jsonschema.Draft7Validator.check_schema(schema)
    jsonschema.Draft7Validator(schema).validate(document)


def exit_status(document):
    """The exit status a run with this JSON ends with: 3 when a file or set
    was not measured, whatever fails, else 1 when one fails, else 0."""
    verdicts = {entry["verdict"] for entry in document["files"] + document["sets"]}
    return 3 if "not measured" in verdicts else 1 if "fail" in verdicts else 0


def make_programme(folder):
    """A few files a delivery check might see: on target, too loud, too hot,
    silent, missing; WAV, FLAC, MP3 and M4A."""
    rate = 48000
    # A 1 kHz tone at -23 LUFS in stereo is 0.1 of full scale less 0.6 dB.
    tone = sine(997, 0.0708, 12, rate)
    write_wav(folder / "on-target.wav", rate, 2, [s for s in tone for _ in (0, 1)])
    ffmpeg("-i", folder / "on-target.wav", folder / "on-target.flac")
    ffmpeg("-i", folder / "on-target.wav", "-af", "volume=14dB", folder / "loud.mp3")
    ffmpeg("-i", folder / "on-target.wav", "-af", "volume=3dB", folder / "warm.m4a")
    ffmpeg("-f", "lavfi", "-i", "anullsrc=r=44100:cl=stereo", "-t", "5", folder / "silence.flac")
    return ["on-target.wav", "on-target.flac", "loud.mp3", "warm.m4a", "silence.flac", "missing.wav"]


def make_timeline_files(folder):
    """Files whose timelines have something to show: pink noise in sections
    from quiet to loud over 75 s, and the same 6 dB up with a moment above
    full scale at 41 s."""
    sections = "if(lt(t,20),0.5,if(lt(t,35),0.1,if(lt(t,55),0.85,0.34)))"
    ffmpeg("-f", "lavfi", "-i", "anoisesrc=color=pink:duration=75:sample_rate=48000:amplitude=0.5:seed=7",
           "-af", "volume='%s':eval=frame,lowpass=f=15000,pan=stereo|c0=c0|c1=0.9*c0" % sections,
           folder / "programme.flac")
    ffmpeg("-i", folder / "programme.flac", "-af",
           "volume='if(between(t,41,41.3),6,2)':eval=frame", "-c:a", "pcm_f32le", folder / "hot.wav")
    return ["programme.flac", "hot.wav", "missing.wav"]


class SameFiguresTest(TempDirTest):
    """Every file's IL, LRA and TP in the page and in the JSON are those of
    quorl's row for it."""

    def check_same(self, folder, names):
        table = rows(run(*names, cwd=folder, timeout=900).stdout)
        result = report("-o", self.dir / "r.html", "--json", self.dir / "r.json", "-j", "4", *names,
                        cwd=folder)
        self.assertEqual(result.stderr, b"")
        document = json.loads((self.dir / "r.json").read_text())
        self.assertEqual(result.returncode, exit_status(document))
        validate(self, document)
        html = (self.dir / "r.html").read_text()
        library = len(names) > LIBRARY_FILES
        scripts = scripts_allowed(html)
        # A library's page runs its one script, which its policy names; no
        # page fetches anything.
        self.assertEqual([allowed for _, allowed in scripts], [True] if library else [])
        for fetching in ("<link", "<img", "<iframe", " src=", " href=\"http", "url(", "@import"):
            self.assertNotIn(fetching, html, "the page loads nothing")
        page = ReportPage(html)
        self.assertEqual(len(document["files"]), len(names))
        self.assertEqual(len(page.summary), len(names))
        summary = file_order(page.summary)
        if not library:
            self.assertEqual(summary, page.summary, "the summary in the order given")
        for (name, il, lra, tp), entry, row, section in zip(table, document["files"], summary, page.sections):
            with self.subTest(file=name):
                self.assertEqual(entry["name"], name)
                expected = [unsigned_zero(figure(v)) for v in (il, lra, tp)]
                self.assertEqual([page_figure(row[k]) for k in ("il", "lra", "tp")], expected)
                got = [json_figure(entry, k) for k in ("integrated_lufs", "range_lu", "max_true_peak_dbtp")]
                # A peak that rounds to -0.0 is the number 0 in the JSON.
                self.assertEqual(got, expected)
                if entry["measured"]:
                    shown = section["figures"]
                    self.assertEqual([page_figure(shown[k]) for k in ("il", "lra", "tp")], expected)
                self.assertEqual(entry["measured"], not math.isnan(il))
        return document, page

    def test_programme_files(self):
        names = make_programme(self.dir)
        document, page = self.check_same(self.dir, names)
        verdicts = [entry["verdict"] for entry in document["files"]]
        self.assertEqual(verdicts, ["pass", "pass", "fail", "fail", "fail", "not measured"])
        self.assertEqual(document["files"][5]["reasons"], ["no such file"])
        self.assertEqual(document["counts"], {"pass": 2, "fail": 3, "not_measured": 1})

    @unittest.skipUnless((SHARED / "corpus" / "mutagen").is_dir(), "the odd-file corpus is not here")
    def test_odd_file_corpus(self):
        folder = SHARED / "corpus" / "mutagen"
        self.check_same(folder, sorted(p.name for p in folder.iterdir() if p.is_file()))

    @unittest.skipUnless((AGREEMENT / "corpus-version").exists(), "bench/agreement has not made its corpus")
    def test_agreement_corpus(self):
        names = sorted(p.name for p in AGREEMENT.iterdir() if p.suffix in (".wav", ".flac", ".mp3", ".m4a"))
        self.check_same(AGREEMENT, names)


class CommandTest(TempDirTest):
    def setUp(self):
        super().setUp()
        write_wav(self.dir / "a.wav", 48000, 2, [s for s in sine(997, 0.0708, 5, 48000) for _ in (0, 1)])

    def test_exit_status(self):
        self.assertEqual(report("a.wav", cwd=self.dir).returncode, 0)
        self.assertTrue((self.dir / "report.html").is_file(), "report.html by default")
        self.assertEqual(report("--target", "-16", "a.wav", cwd=self.dir).returncode, 1)
        self.assertEqual(report("--target=atsc", "a.wav", cwd=self.dir).returncode, 0)
        self.assertEqual(report("--target", "-16", "--tolerance", "7", "a.wav", cwd=self.dir).returncode, 0)
        self.assertEqual(report("a.wav", "missing.wav", cwd=self.dir).returncode, 3)
        for args in ([], ["--target", "loud", "a.wav"], ["-j", "0", "a.wav"], ["--no-such-option", "a.wav"]):
            with self.subTest(args=args):
                result = report(*args, cwd=self.dir)
                self.assertEqual(result.returncode, 2)
                lines = result.stderr.decode().splitlines()
                self.assertEqual(len(lines), 2, lines)
                self.assertTrue(lines[0].startswith("quorl-report: "))
                self.assertTrue(lines[1].startswith("Usage: quorl-report "))
                self.assertEqual(result.stdout, b"")

    def test_help_and_version(self):
        version = report("--version")
        self.assertEqual(version.returncode, 0)
        cmake = (ROOT / "CMakeLists.txt").read_text()
        declared = cmake.split("project(quorl VERSION ", 1)[1].split()[0]
        self.assertEqual(version.stdout.decode(), "quorl-report %s\n" % declared)
        helped = report("--help")
        self.assertEqual(helped.returncode, 0)
        for option in (b"--output", b"--json", b"--target", b"--tolerance", b"--max-tp", b"--jobs"):
            self.assertIn(option, helped.stdout)

    def test_standard_output(self):
        result = report("-o", "-", "--json", "r.json", "a.wav", cwd=self.dir)
        self.assertEqual(result.returncode, 0)
        self.assertTrue(result.stdout.startswith(b"<!DOCTYPE html>"))
        self.assertFalse((self.dir / "report.html").exists())
        result = report("--json", "-", "a.wav", cwd=self.dir)
        self.assertEqual(json.loads(result.stdout)["files"][0]["verdict"], "pass")

    def test_outputs_that_cannot_be_written(self):
        (self.dir / "folder").mkdir()
        (self.dir / "locked").mkdir()
        (self.dir / "old.html").write_text("the last report")
        # A file to measure is not overwritten, under its own name or another.
        os.link(self.dir / "a.wav", self.dir / "b.wav")
        cases = [["-o", "no/such/dir/r.html"], ["-o", "folder"], ["--json", "no/such/dir/r.json"],
                 ["-o", "/dev/full"], ["-o", "a.wav"], ["-o", "./a.wav"], ["--json", "b.wav"]]
        if os.geteuid() != 0:
            os.chmod(self.dir / "locked", 0o500)
            cases.append(["-o", "locked/r.html"])
        for args in cases:
            with self.subTest(args=args):
                result = report(*args, "a.wav", cwd=self.dir)
                self.assertEqual(result.returncode, 2)
                message = result.stderr.decode()
                self.assertTrue(message.startswith("quorl-report: cannot write "), message)
                self.assertEqual(message.count("\n"), 1)
        self.assertEqual(sorted(p.name for p in self.dir.iterdir()),
                         ["a.wav", "b.wav", "folder", "locked", "old.html"])
        self.assertEqual((self.dir / "a.wav").read_bytes()[:4], b"RIFF")
        os.remove(self.dir / "b.wav")
        # A report that cannot be finished leaves the last one as it was.
        result = report("-o", "old.html", "--json", "/dev/full", "a.wav", cwd=self.dir)
        self.assertEqual(result.returncode, 2)
        self.assertNotEqual((self.dir / "old.html").read_text(), "")
        # A reader that goes away is a write error too, not a signal.
        process = subprocess.Popen([REPORT, "-o", "-", "a.wav"], cwd=self.dir, stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE)
        process.stdout.close()
        self.assertEqual(process.wait(timeout=600), 2)
        self.assertIn(b"cannot write to standard output", process.stderr.read())
        process.stderr.close()

    def test_reasons_in_plain_words(self):
        """Each way a file fails has its words, and counts as not measured."""
        make_failures(self.dir)
        (self.dir / "notes.txt").write_text("not audio, only words\n" * 50)
        for name, layout in (("stereo.aac", "stereo"), ("surround.aac", "5.1")):
            ffmpeg("-f", "lavfi", "-i", "sine=f=440:d=2:r=48000", "-af", "aformat=channel_layouts=" + layout,
                   "-c:a", "aac", "-f", "adts", self.dir / name)
        (self.dir / "more.aac").write_bytes((self.dir / "stereo.aac").read_bytes() +
                                            (self.dir / "surround.aac").read_bytes())
        # folder.wav is a folder, which quorl-report walks (test_library).
        cases = {"missing.wav": "no such file", "notes.txt": "not audio",
                 "damaged.flac": "damaged data", "damaged.ogg": "damaged data", "cut.m4a": "damaged data",
                 "more.aac": "a layout that changes", "8-hz.wav": "a sample rate that cannot be measured",
                 "65-channels.wav": "more channels than can be measured"}
        result = report("--json", "r.json", *cases, cwd=self.dir)
        self.assertEqual(result.returncode, 3, result.stderr)
        document = json.loads((self.dir / "r.json").read_text())
        self.assertEqual({f["name"]: f["reasons"] for f in document["files"]},
                         {name: [words] for name, words in cases.items()})
        self.assertEqual(document["counts"]["not_measured"], len(cases))
        html = (self.dir / "report.html").read_text()
        for words in cases.values():
            self.assertIn('<span class="outcome">not measured</span>: ' + words, html)

    def test_too_short_silent_and_a_last_step_over(self):
        """A 300 ms sting at -6 dBFS is too short, not silent; digital
        silence is silent; an over in the last 50 ms of a file is marked on
        its chart and listed with its time."""
        rate = 48000
        write_wav(self.dir / "sting.wav", rate, 1, sine(997, 0.5, 0.3, rate))
        write_wav(self.dir / "silence.wav", rate, 1, [0.0] * (2 * rate))
        ending = [s for s in sine(997, 0.05, 2.0, rate) for _ in (0, 1)]
        ending += [s for s in sine(997, 1.0, 0.05, rate) for _ in (0, 1)]
        write_wav(self.dir / "ending.wav", rate, 2, ending, bits=32)
        names = ["sting.wav", "silence.wav", "ending.wav"]
        result = report("--json", "r.json", *names, cwd=self.dir)
        self.assertEqual(result.returncode, 1, result.stderr)
        reasons = {f["name"]: f["reasons"] for f in json.loads((self.dir / "r.json").read_text())["files"]}
        # Data writes the minus as scripts grep for it: "-inf", "-1.0".
        self.assertEqual(reasons["sting.wav"][0],
                         "integrated loudness -inf LUFS: too short for an integrated loudness (under 0.4 s)")
        self.assertEqual(reasons["silence.wav"][0], "integrated loudness -inf LUFS: silent, no integrated loudness")
        peak = [r for r in reasons["ending.wav"] if r.startswith("true peak +")]
        self.assertEqual(len(peak), 1, reasons["ending.wav"])
        self.assertIn(" at 00:02.0: above -1.0 dBTP, 1 over", peak[0])
        html = (self.dir / "report.html").read_text()
        page = ReportPage(html)
        timeline = Timeline(page.sections[2])
        marks = [a for tag, a in timeline.elements if tag == "rect" and "class" not in a and "width" in a]
        self.assertEqual(len(marks), 1, "the over in the last step cut short is marked")
        plot = timeline.element("plot")
        right = float(plot["x"]) + float(plot["width"])
        self.assertAlmostEqual(float(marks[0]["x"]) + float(marks[0]["width"]), right, delta=0.5)
        self.assertIn("<tr><td>00:02.0</td><td>00:02.1</td>", html)
        self.assertNotIn("at 00:00.0", page.sections[1]["text"], "no time for the peak of silence")

    def test_names_are_escaped(self):
        names = ["a<b&\"c'.wav", "<script>x<!--.wav", os.fsdecode(b"bad\xff\xfe.wav")]
        for name in names:
            shutil.copy(self.dir / "a.wav", self.dir / name)
        result = report("--json", "r.json", *names, cwd=self.dir)
        self.assertEqual(result.returncode, 0, result.stderr)
        raw = (self.dir / "report.html").read_bytes()
        html = raw.decode("utf-8")  # valid UTF-8, or this raises
        self.assertNotIn("<script", html)
        self.assertIn("a&lt;b&amp;&quot;c&#39;.wav", html)
        self.assertIn("bad\ufffd\ufffd.wav", html)
        page = ReportPage(html)
        self.assertEqual([s["id"] for s in page.sections], ["file-1", "file-2", "file-3"])
        document = json.loads((self.dir / "r.json").read_bytes().decode("utf-8"))
        self.assertEqual([f["name"] for f in document["files"]], [names[0], names[1], "bad\ufffd\ufffd.wav"])

    def test_progress_bar_only_on_a_terminal(self):
        names = ["a.wav"] * 6
        piped = report("-o", "r.html", *names, cwd=self.dir)
        self.assertEqual(piped.stderr, b"")
        main, side = pty.openpty()
        try:
            result = report("-o", "r.html", "-j", "2", *names, cwd=self.dir, stderr=side)
            os.close(side)
            side = None
            shown = b""
            while True:
                try:
                    chunk = os.read(main, 65536)
                except OSError:
                    break
                if not chunk:
                    break
                shown += chunk
        finally:
            if side is not None:
                os.close(side)
            os.close(main)
        self.assertEqual(result.returncode, 0)
        self.assertIn(b"6/6", shown)
        self.assertTrue(shown.endswith(b"\r\x1b[K"), shown[-40:])


class InterruptTest(TempDirTest):
    """SIGINT or SIGTERM during a run leaves no temporary of any output, and
    the process ends as killed by the signal."""

    def test_signals_leave_no_file(self):
        write_wav(self.dir / "a.wav", 48000, 2, [s for s in sine(997, 0.1, 2, 48000) for _ in (0, 1)])
        audio = (self.dir / "a.wav").read_bytes()
        os.remove(self.dir / "a.wav")
        for signum in (signal.SIGINT, signal.SIGTERM):
            with self.subTest(signal=signum.name):
                # The audio comes through a pipe that is kept open: the run
                # waits for the rest of it until the signal comes.
                process = subprocess.Popen(
                    [REPORT, "-o", "r.html", "--json", "r.json", "--csv", "r.csv", "/dev/stdin"], cwd=self.dir,
                    stdin=subprocess.PIPE, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                    preexec_fn=lambda: signal.signal(signal.SIGINT, signal.SIG_DFL))
                process.stdin.write(audio[:len(audio) // 2])
                process.stdin.flush()
                deadline = time.monotonic() + 120
                while len(os.listdir(self.dir)) < 3 and process.poll() is None:
                    self.assertLess(time.monotonic(), deadline, "no temporary outputs appeared")
                    time.sleep(0.01)
                self.assertEqual(sorted(name.split(".")[1] for name in os.listdir(self.dir)), ["r", "r", "r"])
                process.send_signal(signum)
                self.assertEqual(process.wait(timeout=120), -signum)
                process.stdin.close()
                process.stderr.close()
                self.assertEqual(os.listdir(self.dir), [])


@unittest.skipIf(SANITIZED, "ten hours take too long under the sanitizers")
class LongProgrammeTest(TempDirTest):
    def test_ten_hours_keep_a_small_page(self):
        """Ten hours at 8 kHz, piped from ffmpeg: each curve keeps at most
        2000 points and the page stays far under 1 MB."""
        generate = subprocess.Popen(
            ["ffmpeg", "-nostdin", "-v", "error", "-f", "lavfi", "-i",
             "sine=frequency=440:sample_rate=8000:duration=36000", "-af",
             "volume='0.1+0.05*sin(t/600)':eval=frame", "-f", "wav", "-"], stdout=subprocess.PIPE)
        result = subprocess.run([REPORT, "-o", "ten.html", "--json", "ten.json", "/dev/stdin"],
                                stdin=generate.stdout, cwd=self.dir, capture_output=True, timeout=900)
        generate.stdout.close()
        self.assertEqual(generate.wait(), 0)
        self.assertIn(result.returncode, (0, 1), result.stderr)
        entry = json.loads((self.dir / "ten.json").read_text())["files"][0]
        self.assertEqual(entry["format"]["duration_seconds"], 36000.0)
        html = (self.dir / "ten.html").read_text()
        self.assertLess(len(html.encode()), 1 << 20)
        timeline = Timeline(ReportPage(html).sections[0])
        for curve in ("momentary", "short-term"):
            self.assertLessEqual(len(timeline.curve(curve)), 2000)
            self.assertGreater(len(timeline.curve(curve)), 1000)
        self.assertAlmostEqual(timeline.highest("short-term"), entry["max_short_term_lufs"], delta=0.06)
        self.assertIn("10:00:00", html, "the time axis reads h:mm:ss")


class ThreadsTest(TempDirTest):
    """Files measured at once do not touch one another: damage that FFmpeg
    reports in one file fails that file alone, on any thread."""

    def test_damaged_and_good_files_at_once(self):
        files, damaged = report_failures(self.dir)
        ffmpeg("-i", self.dir / "long.wav", self.dir / "good.flac")
        ffmpeg("-i", self.dir / "long.wav", self.dir / "good.mp3")
        mix = [name for name, _ in files] + damaged + ["good.flac", "good.mp3"]
        names = [mix[i % len(mix)] for i in range(6 * len(mix))]
        alone = report("-j", "1", "--json", "one.json", "-o", "one.html", *names, cwd=self.dir)
        together = report("-j", "12", "--json", "many.json", "-o", "many.html", *names, cwd=self.dir)
        self.assertEqual(alone.returncode, 3)
        self.assertEqual(together.returncode, 3)
        one = json.loads((self.dir / "one.json").read_text())
        many = json.loads((self.dir / "many.json").read_text())
        # The runs began at different times; all else is the same.
        self.assertRegex(one.pop("analysed_at"), r"^\d{4}-")
        many.pop("analysed_at")
        self.assertEqual(one, many)
        measured = dict(files, **{name: False for name in damaged}, **{"good.flac": True, "good.mp3": True})
        self.assertEqual([f["measured"] for f in many["files"]], [measured[name] for name in names])


@unittest.skipUnless(shutil.which("chromium"), "chromium is not installed")
class BrowserTest(TempDirTest):
    """The page as headless Chromium draws it, and its timelines against the
    figures they draw."""

    def screenshot(self, html, png):
        profile = tempfile.mkdtemp(prefix="quorl-chromium-", dir=self.dir)
        flags = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update", "--disable-sync",
                 "--user-data-dir=" + profile, "--hide-scrollbars", "--window-size=1100,1500",
                 "--screenshot=" + str(png)]
        if os.geteuid() == 0:
            flags.append("--no-sandbox")
        result = subprocess.run(["chromium", *flags, Path(html).resolve().as_uri()], capture_output=True,
                                timeout=600)
        self.assertEqual(result.returncode, 0, result.stderr[-2000:])
        self.assertTrue(png.is_file())

    def assert_drawn(self, png):
        """Not blank: mostly white, but with text, the plot's bands and the
        short-term curve's blue."""
        from PIL import Image
        image = Image.open(png).convert("RGB")
        colours = image.getcolors(maxcolors=1 << 20)
        white = sum(n for n, c in colours if min(c) >= 250)
        total = image.width * image.height
        self.assertLess(white, 0.97 * total, "the page is blank")
        self.assertGreater(len(colours), 50)
        blue = sum(n for n, (r, g, b) in colours if b > 120 and r < 70 and g < 110)
        self.assertGreater(blue, 200, "the short-term curve is drawn")

    def check_timelines(self, page, document):
        target = document["target"]
        measured = [(s, f) for s, f in zip(page.sections, document["files"]) if f["measured"]]
        self.assertTrue(measured)
        for section, entry in measured:
            with self.subTest(file=entry["name"]):
                timeline = Timeline(section)
                high, low = timeline.band("target-band")
                self.assertAlmostEqual(high, target["integrated_lufs"] + target["tolerance_lu"], delta=0.02)
                self.assertAlmostEqual(low, target["integrated_lufs"] - target["tolerance_lu"], delta=0.02)
                shown = section_level(section, "Maximum short-term")
                if entry["max_short_term_lufs"] is not None:
                    self.assertAlmostEqual(timeline.highest("short-term"), entry["max_short_term_lufs"],
                                           delta=0.06)
                    self.assertAlmostEqual(shown, entry["max_short_term_lufs"], delta=0.05)
                    self.assertAlmostEqual(timeline.highest("momentary"), entry["max_momentary_lufs"],
                                           delta=0.06)
                self.assertLessEqual(len(timeline.curve("short-term")), 2000)
                if entry["range_lu"] > 0:
                    high, low = timeline.band("range-band")
                    self.assertAlmostEqual(high, entry["range_high_lufs"], delta=0.06)
                    self.assertAlmostEqual(low, entry["range_low_lufs"], delta=0.06)
                above = entry["max_true_peak_dbtp"] is not None and \
                    entry["max_true_peak_dbtp"] > target["max_true_peak_dbtp"]
                self.assertEqual(timeline.peak_marks() > 0, above)

    def test_report_of_real_files(self):
        """A programme that swells and falls back, one too loud with a burst
        over full scale, and one that is not there: the page of the files as
        quorl-report measures them."""
        names = make_timeline_files(self.dir)
        result = report("-o", "report.html", "--json", "report.json", *names, cwd=self.dir)
        self.assertEqual(result.returncode, 3, result.stderr)
        document = json.loads((self.dir / "report.json").read_text())
        validate(self, document)
        page = ReportPage((self.dir / "report.html").read_text())
        self.check_timelines(page, document)
        png = self.dir / "report.png"
        self.screenshot(self.dir / "report.html", png)
        self.assert_drawn(png)
        if ARTIFACTS:
            shutil.copy(png, Path(ARTIFACTS) / "report-screenshot.png")

    def test_synthetic_report(self):
        html, data = self.dir / "synthetic.html", self.dir / "synthetic.json"
        subprocess.run([SYNTHETIC, html, data], check=True)
        document = json.loads(data.read_text())
        validate(self, document)
        page = ReportPage(html.read_text())
        self.check_timelines(page, document)
        # The takes as one set: its timeline spans them all, one join
        # between each two measured, its curve as high as the loudest's.
        [section], [entry] = page.sets, document["sets"]
        timeline = Timeline(section)
        joins = [a for tag, a in section["svg"] if tag == "line" and a.get("class") == "join"]
        self.assertEqual(len(joins), entry["measured_files"] - 1)
        self.assertAlmostEqual(timeline.highest("short-term"), entry["max_short_term_lufs"], delta=0.06)
        self.assertEqual(timeline.peak_marks() > 0, entry["over_count"] > 0)
        # At the top: the set's row with its figures, and the set first
        # among those that do not pass, linked to its section.
        [row] = page.set_summary
        self.assertEqual([page_number(row[k]) for k in ("il", "lra", "tp")],
                         [entry[k] for k in ("integrated_lufs", "range_lu", "max_true_peak_dbtp")])
        self.assertEqual(row["outcome_class"], entry["verdict"])
        self.assertEqual(len(page.summary), len(document["files"]))
        failing = [i for i, f in enumerate(document["files"]) if f["verdict"] != "pass"]
        self.assertEqual(page.failing, ["#" + section["id"]] + ["#file-%d" % (i + 1) for i in failing])
        self.assertIn("1 set: 0 pass, 1 fail", page.banner["text"])
        self.screenshot(html, self.dir / "synthetic.png")
        self.assert_drawn(self.dir / "synthetic.png")


@unittest.skipIf(SANITIZED, "valgrind cannot run a sanitized build")
@unittest.skipUnless(shutil.which("valgrind"), "valgrind is not installed")
class MemoryTest(TempDirTest):
    """No read or write outside a buffer, and nothing leaked, with four
    files measured at once: damaged and odd files, the corpus too."""

    def test_odd_and_damaged_files_under_memcheck(self):
        files, damaged = report_failures(self.dir)
        names = [name for name, _ in files] + damaged
        corpus = SHARED / "corpus" / "mutagen"
        odd = sorted(p for p in corpus.iterdir() if p.is_file()) if corpus.is_dir() else []
        result = subprocess.run(["valgrind", "-q", "--error-exitcode=99", "--leak-check=full",
                                 "--errors-for-leak-kinds=definite,indirect", REPORT, "-j", "4",
                                 "--json", "r.json", *names, *odd], cwd=self.dir, capture_output=True,
                                timeout=1200)
        self.assertEqual(result.returncode, 3, result.stderr.decode(errors="replace")[-4000:])
        document = json.loads((self.dir / "r.json").read_text())
        self.assertEqual(len(document["files"]), len(names) + len(odd))
        self.assertEqual([f["measured"] for f in document["files"][:len(names)]],
                         [measured for _, measured in files] + [False, False])
