"""quorl-report on a library: folders walked and lists of files read; a
store that keeps each file's measurement, from which a second run takes what
has not changed and gives the same report byte for byte, sets included;
stores merged; a store killed mid-run completed by the next; stores that
are not stores refused and left as they were; memory that does not grow
with the number of files."""

import json
import os
import re
import shutil
import signal
import sqlite3
import subprocess
import tempfile
import time
import unittest
from pathlib import Path

import masters
from report_reading import scripts_allowed
from support import SANITIZED, TempDirTest, ffmpeg, peak_rss, sine, write_wav
from test_report import REPORT, report

# The tracks of the library: (path, seconds, level of the tone, in dB).
TRACKS = [
    ("Album A/01 Intro.flac", 6, -40),
    ("Album A/02 Single.flac", 4, -10),
    ("Album A/03 Ballad.wav", 5, -26),
    ("Album B/01.wav", 3, -20),
    ("Album B/02.mp3", 4, -14),
    ("Album B/Disc 2/01.flac", 3, -23),
    ("Album B/Disc 2/02.flac", 3, -30),
    ("Album C/01.wav", 0.3, -6),
]
# What a walk of Music finds, in order: the tracks, a damaged FLAC (a row
# of its own), a link within the folder (followed); and leaves out the cover,
# the cue sheet, the playlist, the notes (not audio), and the links out of
# the folder or to nowhere, the link to a folder and the pipe (not followed).
WALKED = ["Album A/01 Intro.flac", "Album A/02 Single.flac", "Album A/03 Ballad.wav", "Album B/01.wav",
          "Album B/02.mp3", "Album B/Disc 2/01.flac", "Album B/Disc 2/02.flac", "Album B/damaged.flac",
          "Album C/01.wav", "Album C/link-in.wav"]
NOT_AUDIO_FILES = ["Album A/album.cue", "Album A/cover.jpg", "Album A/playlist.m3u", "Album B/notes.txt"]
NOT_AUDIO = len(NOT_AUDIO_FILES)
NOT_FOLLOWED = 4


def make_library(root):
    """The tracks, and what a library holds besides them."""
    music = root / "Music"
    for path, seconds, level in TRACKS:
        (music / path).parent.mkdir(parents=True, exist_ok=True)
        tone = sine(997, 10 ** (level / 20), seconds, 44100)
        wav = (music / path).with_suffix(".wav")
        write_wav(wav, 44100, 2, [s for s in tone for _ in (0, 1)])
        if wav != music / path:
            ffmpeg("-i", wav, music / path)
            wav.unlink()
    ffmpeg("-i", music / "Album A/03 Ballad.wav", music / "Album B/damaged.flac")
    data = bytearray((music / "Album B/damaged.flac").read_bytes())
    data[len(data) // 2:len(data) // 2 + 4096] = bytes((i * 7919) & 0xFF for i in range(4096))
    (music / "Album B/damaged.flac").write_bytes(bytes(data))
    (music / "Album A/cover.jpg").write_bytes(b"\xff\xd8\xff\xe0\x00\x10JFIF not really")
    (music / "Album A/album.cue").write_text('FILE "01 Intro.flac" WAVE\n  TRACK 01 AUDIO\n')
    (music / "Album A/playlist.m3u").write_text("#EXTM3U\n01 Intro.flac\n")
    (music / "Album B/notes.txt").write_text("ripped in 2026\n")
    outside = root / "outside.wav"
    shutil.copy(music / "Album B/01.wav", outside)
    album = music / "Album C"
    (album / "link-in.wav").symlink_to("../Album A/01 Intro.flac")
    (album / "link-out.wav").symlink_to(outside)
    (album / "dangling.wav").symlink_to("gone.wav")
    (album / "link-dir").symlink_to("../Album A")
    os.mkfifo(album / "pipe.wav")
    return music


def paths_of(document):
    return [entry["path"] for entry in document["files"]]


def same_report(document):
    """A JSON report less what differs between runs of the same figures:
    the time, the store's counts, which files were taken from it."""
    document = dict(document)
    del document["analysed_at"], document["store"]
    document["files"] = [{k: v for k, v in entry.items() if k != "reused"} for entry in document["files"]]
    return document


def same_page(html):
    """The page less the time and the store's line."""
    return re.sub(r'<p class="store">.*?</p>|<time [^>]*>[^<]*</time>', "", html)


def stored_rows(store):
    connection = sqlite3.connect("file:%s?mode=ro" % store, uri=True)
    try:
        return connection.execute("SELECT count(*) FROM measurement").fetchone()[0]
    finally:
        connection.close()


class LibraryTest(TempDirTest):
    @classmethod
    def setUpClass(cls):
        cls._tree = tempfile.TemporaryDirectory(prefix="quorl-library-")
        cls.root = Path(cls._tree.name)
        cls.music = make_library(cls.root)

    @classmethod
    def tearDownClass(cls):
        cls._tree.cleanup()

    def run_report(self, *args, cwd=None, stdin=None, status=(3,)):
        """Runs quorl-report in the library's folder, writing r.html,
        r.json and r.csv in the test's; returns (page, document, csv). The
        status is 3 where the damaged FLAC or a missing file is among the
        files."""
        for name in ("r.html", "r.json", "r.csv"):
            (self.dir / name).unlink(missing_ok=True)
        result = report("-o", self.dir / "r.html", "--json", self.dir / "r.json", "--csv", self.dir / "r.csv",
                        *args, cwd=cwd or self.root, stdin=stdin)
        self.assertIn(result.returncode, status, result.stderr)
        self.assertEqual(result.stderr, b"")
        return ((self.dir / "r.html").read_text(), json.loads((self.dir / "r.json").read_text()),
                (self.dir / "r.csv").read_bytes())

    def copy_library(self):
        copy = self.dir / "Music"
        shutil.copytree(self.music, copy, symlinks=True, ignore=shutil.ignore_patterns("pipe.wav", "link-*"))
        return copy


class WalkTest(LibraryTest):
    def test_a_folder_gives_the_rows_of_its_files_in_order(self):
        _, document, _ = self.run_report("Music")
        self.assertEqual(paths_of(document), ["Music/" + path for path in WALKED])
        self.assertEqual(document["skipped"], {"not_audio": NOT_AUDIO, "not_followed": NOT_FOLLOWED})
        self.assertEqual([e["status_name"] for e in document["files"] if not e["measured"]], ["damaged_data"])
        # The same rows as the files named one by one, with none left out.
        _, named, _ = self.run_report(*paths_of(document))
        self.assertEqual(named["files"], document["files"])
        self.assertEqual(named["skipped"], {"not_audio": 0, "not_followed": 0})
        # A folder as given, with a slash or from elsewhere.
        _, slashed, _ = self.run_report("Music/")
        self.assertEqual(paths_of(slashed), ["Music/" + path for path in WALKED])
        _, inside, _ = self.run_report(".", cwd=self.music / "Album B")
        self.assertEqual(paths_of(inside), ["./01.wav", "./02.mp3", "./Disc 2/01.flac", "./Disc 2/02.flac",
                                            "./damaged.flac"])

    def test_a_file_named_keeps_its_row_whatever_it_is(self):
        _, document, _ = self.run_report("Music/Album A/cover.jpg", "Music/Album A", "missing.wav")
        self.assertEqual(paths_of(document), ["Music/Album A/cover.jpg", "Music/Album A/01 Intro.flac",
                                              "Music/Album A/02 Single.flac", "Music/Album A/03 Ballad.wav",
                                              "missing.wav"])
        self.assertEqual([e["reasons"] for e in document["files"] if not e["measured"]],
                         [["not audio"], ["no such file"]])
        self.assertEqual(document["skipped"], {"not_audio": 3, "not_followed": 0})

    def test_a_list_gives_the_rows_of_its_files(self):
        _, walked, _ = self.run_report("Music")
        paths = paths_of(walked)
        listed = self.dir / "list.txt"
        listed.write_bytes(b"".join(os.fsencode(p) + b"\n" for p in paths) + b"\n")
        _, document, _ = self.run_report("--files-from", listed)
        self.assertEqual(document["files"], walked["files"])
        # NUL-separated on standard input, a folder among them, after the
        # arguments. Walked alone, Album C's link to Album A leads out of it.
        listed = b"".join(os.fsencode(p) + b"\0" for p in paths[3:8] + ["Music/Album C"])
        _, document, _ = self.run_report(paths[0], "--files-from", "-", "-0", stdin=listed)
        self.assertEqual(paths_of(document), [paths[0]] + paths[3:8] + ["Music/Album C/01.wav"])
        self.assertEqual(document["skipped"], {"not_audio": 0, "not_followed": NOT_FOLLOWED + 1})

    @unittest.skipIf(os.geteuid() == 0, "root reads every folder")
    def test_a_folder_that_cannot_be_read_has_its_row(self):
        copy = self.copy_library()
        (copy / "Album B").chmod(0)
        try:
            _, document, _ = self.run_report(copy)
        finally:
            (copy / "Album B").chmod(0o755)
        entry = [e for e in document["files"] if e["path"] == str(copy / "Album B")]
        self.assertEqual([e["reasons"] for e in entry], [["cannot be read"]])


class StoreTest(LibraryTest):
    def test_a_second_run_takes_every_file_from_the_store_and_writes_the_same_report(self):
        store = self.dir / "s.db"
        arguments = ["--store", store, "--set-by-folder", "--series", "Music"]
        first = self.run_report(*arguments)
        self.assertEqual(first[1]["store"], {"path": str(store), "merged": [], "measured": len(WALKED),
                                             "reused": 0})
        second = self.run_report(*arguments)
        self.assertEqual(second[1]["store"], {"path": str(store), "merged": [], "measured": 0,
                                              "reused": len(WALKED)})
        self.assertEqual([e["reused"] for e in second[1]["files"]], [True] * len(WALKED))
        self.assertEqual(same_report(second[1]), same_report(first[1]))
        self.assertEqual(second[1]["sets"], first[1]["sets"])
        self.assertEqual(same_page(second[0]), same_page(first[0]))
        self.assertEqual(second[2], first[2], "the CSV byte for byte")
        self.assertIn("<p class=\"store\">Store %s: none measured, %d taken from it</p>" % (store, len(WALKED)),
                      second[0])
        # As a run without a store measures them.
        fresh = self.run_report("--set-by-folder", "--series", "Music")
        self.assertEqual(same_report(fresh[1]), same_report(first[1]))
        self.assertEqual(fresh[1]["store"], {"path": None, "merged": [], "measured": len(WALKED), "reused": 0})
        self.assertEqual(same_page(fresh[0]), same_page(first[0]))
        self.assertEqual(fresh[2], first[2])
        # The covers and notes are kept too, as what they are, and left out
        # again without being read.
        self.assertEqual(stored_rows(store), len(WALKED) + NOT_AUDIO)
        self.assertFalse(os.path.exists(str(store) + "-wal"), "at rest, the store is one file")

    def test_only_what_changed_is_measured_again(self):
        copy = self.copy_library()
        store = self.dir / "s.db"
        _, first, _ = self.run_report("--store", store, "--set-by-folder", copy)
        paths = paths_of(first)
        touched = copy / "Album B/02.mp3"
        stat = touched.stat()
        os.utime(touched, ns=(stat.st_atime_ns, stat.st_mtime_ns + 1))
        replaced = copy / "Album A/03 Ballad.wav"
        shutil.copy(copy / "Album B/01.wav", self.dir / "new.wav")
        os.replace(self.dir / "new.wav", replaced)
        ffmpeg("-i", copy / "Album B/01.wav", copy / "Album B/03 New.flac")
        _, second, _ = self.run_report("--store", store, "--set-by-folder", copy)
        measured = [e["path"] for e in second["files"] if not e["reused"]]
        self.assertEqual(measured, [str(replaced), str(touched), str(copy / "Album B/03 New.flac")])
        self.assertEqual(second["store"]["measured"], 3)
        self.assertEqual(second["store"]["reused"], len(paths) - 2)
        # What changed reads as it is now.
        entry = {e["path"]: e for e in second["files"]}
        self.assertEqual(entry[str(replaced)]["integrated_lufs"], entry[str(copy / "Album B/01.wav")]["integrated_lufs"])
        # --rescan measures every file again, the same figures.
        _, again, _ = self.run_report("--store", store, "--rescan", "--set-by-folder", copy)
        self.assertEqual(again["store"]["measured"], len(paths) + 1)
        self.assertEqual(same_report(again), same_report(second))

    def test_an_option_that_changes_figures_measures_again(self):
        store = self.dir / "s.db"
        self.run_report("--store", store, "Music")
        _, dual, _ = self.run_report("--store", store, "--dual-mono", "Music")
        self.assertEqual(dual["store"]["measured"], len(WALKED), "--dual-mono changes the figures")
        _, plain, _ = self.run_report("--store", store, "Music")
        self.assertEqual(plain["store"]["measured"], 0, "each set of options keeps its own measurements")
        _, again, _ = self.run_report("--store", store, "--dual-mono", "Music")
        self.assertEqual(again["store"]["measured"], 0)
        self.assertEqual(same_report(again), same_report(dual))

    def test_sets_from_the_store_equal_sets_measured_afresh(self):
        store = self.dir / "s.db"
        for grouping in ("--set", "--set-by-folder"):
            with self.subTest(grouping=grouping):
                fresh = self.run_report(grouping, "Music")[1]
                self.run_report("--store", store, grouping, "Music")
                stored = self.run_report("--store", store, grouping, "Music")[1]
                self.assertEqual(stored["store"]["measured"], 0)
                self.assertEqual(stored["sets"], fresh["sets"])
                self.assertEqual(len(fresh["sets"]), 1 if grouping == "--set" else 4)
                from_store = self.run_report("--from-store", store, grouping)[1]
                self.assertEqual(from_store["sets"], fresh["sets"])

    def test_shards_merged_equal_one_store_of_all_the_files(self):
        _, walked, _ = self.run_report("Music")
        paths = paths_of(walked)
        whole = self.dir / "whole.db"
        self.run_report("--store", whole, "Music")
        # Two machines' shares of every file, every other one, covers and
        # notes among them as find lists them.
        found = sorted(paths + ["Music/" + name for name in NOT_AUDIO_FILES])
        shards = []
        for share in (0, 1):
            shard = self.dir / ("shard%d.db" % share)
            listed = b"".join(os.fsencode(p) + b"\0" for p in found[share::2])
            self.run_report("--store", shard, "--files-from", "-", "-0", stdin=listed)
            shards.append(shard)
        merged = self.run_report("--merge", *shards, "--set-by-folder")
        one = self.run_report("--from-store", whole, "--set-by-folder")
        self.assertEqual(paths_of(merged[1]), paths)
        self.assertEqual(merged[1]["store"], {"path": None, "merged": [str(s) for s in shards], "measured": 0,
                                              "reused": len(paths)})
        self.assertEqual(merged[1]["skipped"], {"not_audio": NOT_AUDIO, "not_followed": 0})
        self.assertEqual(same_report(merged[1]), same_report(one[1]))
        self.assertEqual(same_page(merged[0]), same_page(one[0]))
        self.assertEqual(merged[2], one[2])
        # And both as the folder measured.
        measured = self.run_report("--set-by-folder", "Music")
        self.assertEqual(merged[1]["files"], [dict(e, reused=True) for e in measured[1]["files"]])
        self.assertEqual(merged[1]["sets"], measured[1]["sets"])
        self.assertEqual(merged[2], measured[2])
        # Where two stores hold a file, the later measurement of it counts.
        self.run_report("--store", shards[0], "--rescan", paths[1], status=(1,))
        self.assertEqual(paths_of(self.run_report("--merge", *shards)[1]), paths)

    def test_a_report_of_the_files_named_from_a_store(self):
        store = self.dir / "s.db"
        self.run_report("--store", store, "Music")
        _, document, _ = self.run_report("--from-store", store, "Music/Album B/Disc 2", "Music/Album A/02 Single.flac",
                                         status=(0, 1))
        self.assertEqual(paths_of(document), ["Music/Album B/Disc 2/01.flac", "Music/Album B/Disc 2/02.flac",
                                              "Music/Album A/02 Single.flac"])
        # Nothing is read but the store: the files may be gone.
        self.assertEqual(stored_rows(store), len(WALKED) + NOT_AUDIO)
        result = report("--from-store", store, "Music/Album D", cwd=self.root)
        self.assertEqual(result.returncode, 2)
        self.assertEqual(result.stderr, b"quorl-report: Music/Album D is in none of the stores\n")

    def test_a_store_that_is_not_one_is_refused_and_left_as_it_was(self):
        good = self.dir / "good.db"
        self.run_report("--store", good, "Music")
        data = good.read_bytes()
        (self.dir / "cut.db").write_bytes(data[:len(data) // 2])
        scrambled = bytearray(data)
        scrambled[4096:8192] = bytes((i * 7919) & 0xFF for i in range(4096))
        (self.dir / "scrambled.db").write_bytes(bytes(scrambled))
        shutil.copy(self.music / "Album B/01.wav", self.dir / "take.wav")
        newer = self.dir / "newer.db"
        shutil.copy(good, newer)
        connection = sqlite3.connect(newer)
        connection.execute("PRAGMA user_version = 2")
        connection.close()
        other = self.dir / "other.db"
        connection = sqlite3.connect(other)
        connection.execute("CREATE TABLE bookmarks (url TEXT)")
        connection.close()
        cases = {"cut.db": "a damaged", "scrambled.db": "a damaged", "take.wav": "not an SQLite database",
                 "newer.db": "written by a newer quorl-report", "other.db": "another program's database"}
        for name, words in cases.items():
            path = self.dir / name
            before = path.read_bytes()
            for arguments in (["--store", path, "Music"], ["--from-store", path], ["--merge", good, path]):
                with self.subTest(store=name, arguments=arguments[0]):
                    result = report("-o", self.dir / "refused.html", *arguments, cwd=self.root)
                    self.assertEqual(result.returncode, 2)
                    self.assertRegex(result.stderr.decode(), r"^quorl-report: %s: [^\n]*%s" % (re.escape(str(path)),
                                                                                         re.escape(words)))
                    self.assertEqual(path.read_bytes(), before)
                    for suffix in ("-wal", "-shm", "-journal"):
                        self.assertFalse(os.path.exists(str(path) + suffix))
                    self.assertFalse((self.dir / "refused.html").exists(), "no report")

    def test_the_report_and_its_store_inside_the_folder_are_left_out(self):
        copy = self.copy_library()
        for _ in range(2):
            result = report("--store", copy / "loudness.db", "-o", copy / "report.html", "--json",
                            copy / "Album A" / "report.json", copy)
            self.assertEqual(result.returncode, 3, result.stderr)
            document = json.loads((copy / "Album A" / "report.json").read_text())
            self.assertFalse([e["path"] for e in document["files"] if "report" in e["path"] or ".db" in e["path"]])
            self.assertEqual(document["skipped"]["not_audio"], NOT_AUDIO)
        self.assertEqual(document["store"]["measured"], 0)
        # Named, one is still refused as an output.
        result = report("-o", copy / "Album B/01.wav", copy / "Album B/01.wav")
        self.assertEqual(result.returncode, 2)

    def test_the_store_is_no_output(self):
        result = report("--store", "r.html", "-o", "r.html", "Music", cwd=self.root)
        self.assertEqual(result.returncode, 2)
        self.assertIn(b"cannot write r.html", result.stderr)

    def test_two_runs_on_one_store_at_once(self):
        store = self.dir / "s.db"
        runs = [subprocess.Popen([REPORT, "-j", "2", "--store", store, "-o", self.dir / ("%d.html" % i),
                                  "--json", self.dir / ("%d.json" % i), "Music"], cwd=self.root,
                                 stderr=subprocess.PIPE) for i in range(2)]
        for run in runs:
            _, err = run.communicate(timeout=600)
            self.assertEqual(run.returncode, 3, err)
            self.assertEqual(err, b"")
        documents = [json.loads((self.dir / ("%d.json" % i)).read_text()) for i in range(2)]
        self.assertEqual(same_report(documents[0]), same_report(documents[1]))
        connection = sqlite3.connect(store)
        self.assertEqual(connection.execute("PRAGMA integrity_check").fetchall(), [("ok",)])
        self.assertEqual(connection.execute("SELECT count(DISTINCT path), count(*) FROM measurement").fetchone(),
                         (len(WALKED) + NOT_AUDIO, len(WALKED) + NOT_AUDIO))
        connection.close()
        _, after, _ = self.run_report("--store", store, "Music")
        self.assertEqual(after["store"]["measured"], 0)
        self.assertEqual(same_report(after), same_report(documents[0]))


@unittest.skipUnless(masters.ffmpeg_available(), "ffmpeg makes the masters")
class ProgrammesTest(TempDirTest):
    """Programmes of tracks over a part given in timecode, kept each as its
    own measurement."""

    @classmethod
    def setUpClass(cls):
        cls._tree = tempfile.TemporaryDirectory(prefix="quorl-masters-")
        cls.root = Path(cls._tree.name)
        masters.mxf_eight_tracks(cls.root)
        masters.mov_short_track(cls.root)

    @classmethod
    def tearDownClass(cls):
        cls._tree.cleanup()

    PROGRAMMES = ["--programme", "stereo=1,2", "--programme", "5.1=3-8@5.1", "--programme", "none=9"]
    FILES = ["eight-tracks.mxf", "short-track.mov"]

    def run_report(self, *args):
        for name in ("r.html", "r.json", "r.csv"):
            (self.dir / name).unlink(missing_ok=True)
        result = report("-o", self.dir / "r.html", "--json", self.dir / "r.json", "--csv", self.dir / "r.csv",
                        "--set", "--series", "--start", "10:00:04:00", *args, cwd=self.root)
        self.assertEqual(result.returncode, 3, result.stderr)  # no track 9
        return ((self.dir / "r.html").read_text(), json.loads((self.dir / "r.json").read_text()),
                (self.dir / "r.csv").read_bytes())

    def test_each_programme_kept_and_taken_back_as_measured(self):
        store = self.dir / "s.db"
        first = self.run_report("--store", store, *self.PROGRAMMES, *self.FILES)
        rows = len(self.FILES) * 3
        self.assertEqual(first[1]["store"]["measured"], rows)
        self.assertEqual([(e["path"], e["programme"]) for e in first[1]["files"]],
                         [(f, p) for f in self.FILES for p in ("stereo", "5.1", "none")])
        entry = first[1]["files"][0]
        self.assertEqual(entry["start_timecode"], "10:00:00:00")
        self.assertTrue(entry["measured"] and len(entry["channel_true_peaks_dbtp"]) == 2, entry)
        self.assertTrue(first[1]["files"][3]["notes"], "the short track is said")
        self.assertEqual(len(first[1]["sets"]), 3, "a set for each programme")
        second = self.run_report("--store", store, *self.PROGRAMMES, *self.FILES)
        self.assertEqual(second[1]["store"]["measured"], 0, "the rows refused are kept too")
        self.assertEqual(same_report(second[1]), same_report(first[1]))
        self.assertEqual(same_page(second[0]), same_page(first[0]))
        self.assertEqual(second[2], first[2])
        fresh = self.run_report(*self.PROGRAMMES, *self.FILES)
        self.assertEqual(same_report(fresh[1]), same_report(first[1]))
        self.assertEqual(same_page(fresh[0]), same_page(first[0]))
        self.assertEqual(fresh[2], first[2])
        # From the store alone, the programmes given.
        stored = self.run_report("--from-store", store, *self.PROGRAMMES)
        self.assertEqual(same_report(stored[1]), same_report(first[1]))
        self.assertEqual(same_page(stored[0]), same_page(first[0]))
        self.assertEqual(stored[2], first[2])

    def test_a_programme_of_other_tracks_or_another_part_is_measured_again(self):
        store = self.dir / "s.db"
        self.run_report("--store", store, *self.PROGRAMMES, *self.FILES)
        swapped = ["--programme", "stereo=2,1", *self.PROGRAMMES[2:]]
        _, document, _ = self.run_report("--store", store, *swapped, *self.FILES)
        self.assertEqual([(e["programme"], e["reused"]) for e in document["files"][:3]],
                         [("stereo", False), ("5.1", True), ("none", True)],
                         "the same label of other tracks is another programme")
        _, document, _ = self.run_report("--store", store, "--end", "10:00:12:00", *self.PROGRAMMES, *self.FILES)
        self.assertEqual(document["store"]["measured"], len(self.FILES) * 3, "another part, other figures")


class KilledRunTest(TempDirTest):
    def test_a_run_killed_mid_way_leaves_a_store_the_next_completes(self):
        """Killed while it waits on a pipe among its files, after its first
        eight files are kept: the next run takes those eight and measures the
        rest, and the report is that of a run never killed."""
        names = []
        for i in range(12):
            name = "%02d.wav" % i
            tone = sine(997, 0.1 * (i + 1) / 12, 2, 48000)
            write_wav(self.dir / name, 48000, 1, tone)
            names.append(name)
        os.mkfifo(self.dir / "pipe.wav")
        order = names[:8] + ["pipe.wav"] + names[8:]
        store = self.dir / "s.db"
        run = subprocess.Popen([REPORT, "-j", "1", "--store", store, *order], cwd=self.dir,
                               stderr=subprocess.PIPE)
        def kept():
            """The files the store holds so far; none while it is made."""
            try:
                return stored_rows(store)
            except sqlite3.OperationalError:
                return 0

        try:
            # Whatever the machine's speed: the run is held at the pipe, with
            # no time limit but the test's own.
            deadline = time.monotonic() + 300
            while kept() != 8:
                self.assertIsNone(run.poll(), "the run waits at the pipe")
                self.assertLess(time.monotonic(), deadline)
                time.sleep(0.02)
        finally:
            run.send_signal(signal.SIGKILL)
            run.wait(timeout=60)
        self.assertEqual(run.returncode, -signal.SIGKILL)
        connection = sqlite3.connect(store)
        self.assertEqual(connection.execute("PRAGMA integrity_check").fetchall(), [("ok",)])
        connection.close()
        (self.dir / "pipe.wav").unlink()
        shutil.copy(self.dir / names[0], self.dir / "pipe.wav")
        result = report("--store", store, "--json", "next.json", *order, cwd=self.dir)
        self.assertEqual(result.returncode, 1, result.stderr)
        completed = json.loads((self.dir / "next.json").read_text())
        self.assertEqual([e["reused"] for e in completed["files"]], [True] * 8 + [False] * 5)
        result = report("--json", "fresh.json", *order, cwd=self.dir)
        self.assertEqual(same_report(json.loads((self.dir / "fresh.json").read_text())), same_report(completed))


class FlatMemoryTest(TempDirTest):
    """The files of a run are in its store, not in its memory."""

    def peak(self, *arguments):
        """quorl-report's peak resident set (KiB), forked from a fresh
        interpreter, with glibc's mmap threshold fixed (support.peak_rss)."""
        status, peak = peak_rss(REPORT, arguments, self.dir, timeout=900)
        self.assertEqual(status, 1)
        self.assertEqual((self.dir / "err").read_bytes(), b"")
        return peak

    def test_ten_times_the_files_take_no_more_memory(self):
        write_wav(self.dir / "tone.wav", 8000, 1, sine(440, 0.5, 1.5, 8000))
        peaks = {}
        for count in (500, 5000):
            library = self.dir / ("library%d" % count)
            for i in range(count):
                folder = library / ("%02d" % (i % 50))
                folder.mkdir(parents=True, exist_ok=True)
                os.link(self.dir / "tone.wav", folder / ("%04d.wav" % i))
            store = self.dir / ("s%d.db" % count)
            peaks[count] = self.peak("-j", "4", "--store", store, "--set-by-folder", "--json", "r.json",
                                     "-o", "r.html", library)
            document = json.loads((self.dir / "r.json").read_text())
            self.assertEqual(len(document["files"]), count)
            self.assertEqual(len(document["sets"]), 50)
            self.assertEqual(stored_rows(store), count)
            # A library's page, whose one script its policy names.
            page = (self.dir / "r.html").read_text()
            self.assertIn('<body class="library">', page)
            self.assertEqual([allowed for _, allowed in scripts_allowed(page)], [True])
        if SANITIZED:
            return  # the sanitizer's quarantine holds freed memory; its leak check stands in
        # The page and the JSON of 5000 files weigh some 20 MB, their
        # measurements some 15 MB; held, they would show here. What grows is
        # the paths, and a few dozen bytes a file.
        self.assertLessEqual(peaks[5000] - peaks[500], 4096,
                             "peak RSS %d KiB over 5000 files, %d KiB over 500" % (peaks[5000], peaks[500]))


if __name__ == "__main__":
    unittest.main()
