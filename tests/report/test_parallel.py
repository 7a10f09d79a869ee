"""The README's command for a library measured on several machines (through
a stand-in for ssh) into a store each, and merged: run as the README gives
it over a tree of a few hundred files, it writes the report one
quorl-report over the folder writes, every file taken from a store."""

import json
import re
import shutil
import subprocess
import tempfile
import unittest
from pathlib import Path

from support import interleave, parallel_env, sine, write_wav
from test_library import same_report
from test_report import REPORT

README = Path(__file__).resolve().parents[2] / "README.md"

def readme_merge():
    """The shell block of the README's section on a library that merges."""
    text = README.read_text()
    section = text[text.index("### A library: folders"):]
    section = section[:section.index("\n### ")]
    blocks = [b for b in re.findall(r"```sh\n(.*?)```", section, re.S) if "--merge" in b]
    assert len(blocks) == 1, "one command with --merge in the README"
    return blocks[0]


@unittest.skipUnless(shutil.which("parallel"), "GNU parallel is not installed")
class MergedLibraryTest(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        cls._tmp = tempfile.TemporaryDirectory(prefix="quorl-report-parallel-")
        cls.home = Path(cls._tmp.name)
        music = cls.home / "Music"
        # Three batches of the README's 500 files, one for each machine, in
        # folders.
        short = sine(440, 1.0, 0.5, 8000)
        for i in range(1150):
            folder = music / ("Album %02d" % (i % 12))
            folder.mkdir(parents=True, exist_ok=True)
            gain = 0.9 ** (i % 40)
            write_wav(folder / ("%03d.wav" % i), 8000, 1, [gain * s for s in short])
        tone = sine(1000, 0.5, 3, 48000)
        write_wav(music / "Album 00" / "long.wav", 48000, 2, interleave(tone, tone))
        odd = music / "odd"
        odd.mkdir()
        for name in ["with space.wav", "quote'\"s.wav", "dollar $HOME.wav", "new\nline.wav", "ünïcödé.wav",
                     "-n 3.wav", "back\\slash.wav", "42% "]:
            shutil.copy(music / "Album 00" / "000.wav", odd / name)
        (odd / "cover.jpg").write_bytes(b"\xff\xd8\xff\xe0 not really")
        (odd / "empty.wav").write_bytes(b"")
        cls.env = parallel_env(cls.home, REPORT)

    @classmethod
    def tearDownClass(cls):
        cls._tmp.cleanup()

    def test_machines_measure_into_stores_one_merge_reports(self):
        result = subprocess.run(["bash", "-c", readme_merge()], cwd=self.home, env=self.env, capture_output=True,
                                timeout=900)
        self.assertEqual(result.returncode, 1, result.stderr)  # some files fail the target
        self.assertEqual(result.stderr, b"")
        hosts = set((self.home / "ssh-hosts").read_text().split())
        self.assertEqual(hosts, {"box1", "box2"}, "batches went to the other machines")
        stores = sorted((self.home / "stores").glob("*.db"))
        self.assertEqual(len(stores), 3, "a store for each batch of 500")
        merged = json.loads((self.home / "library.json").read_text())
        single = subprocess.run([REPORT, "--set-by-folder", "-o", "one.html", "--json", "one.json",
                                 self.home / "Music"], cwd=self.home, env=self.env, capture_output=True,
                                timeout=900)
        self.assertEqual(single.returncode, 1, single.stderr)
        one = json.loads((self.home / "one.json").read_text())
        self.assertEqual(len(merged["files"]), 1159)
        self.assertEqual(merged["skipped"], {"not_audio": 2, "not_followed": 0})
        self.assertEqual(same_report(merged), same_report(one))
        self.assertEqual(merged["store"], {"path": None, "merged": [str(s) for s in stores], "measured": 0,
                                           "reused": 1159})
        self.assertEqual(len(merged["sets"]), 13)


if __name__ == "__main__":
    unittest.main()
