"""The README's commands for measuring a library on every core, on several
machines and with xargs: each, run as the README gives it over a tree of a few
hundred files, prints the table a single quorl over the same files prints,
byte for byte and in order, less the progress lines."""

import os
import re
import shutil
import subprocess
import tempfile
import unittest
from pathlib import Path

from support import HEADER, QUORL, interleave, parallel_env, row_lines, run, sine, write_wav

README = Path(__file__).resolve().parents[2] / "README.md"


def readme_blocks():
    """The shell blocks of the README's section on measuring a library: the
    filter's definition, and the commands."""
    text = README.read_text()
    section = text[text.index("## Measuring a library"):]
    section = section[:section.index("\n## ")]
    blocks = re.findall(r"```sh\n(.*?)```", section, re.S)
    definitions = [b for b in blocks if b.startswith("rows()")]
    assert len(definitions) == 1, "one definition of rows in the README"
    return definitions[0], [b for b in blocks if b not in definitions]


class LibraryTest(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        cls._tmp = tempfile.TemporaryDirectory(prefix="quorl-parallel-")
        cls.home = Path(cls._tmp.name)
        music = cls.home / "Music"
        # The files that sort first are the longest, so that their batch ends
        # last: a command that printed batches as they end would misplace it.
        (music / "a long").mkdir(parents=True)
        tone = sine(1000, 0.5, 3, 48000)
        write_wav(music / "a long" / "000.wav", 48000, 2, interleave(tone, tone))
        for i in range(1, 32):
            shutil.copy(music / "a long" / "000.wav", music / "a long" / ("%03d.wav" % i))
        short = sine(440, 1.0, 1, 8000)
        for i in range(300):
            folder = music / "b" / ("%02d" % (i % 7))
            folder.mkdir(parents=True, exist_ok=True)
            gain = 0.9 ** (i % 40)
            write_wav(folder / ("%03d.wav" % i), 8000, 1, [gain * s for s in short])
        odd = music / "c"
        odd.mkdir()
        for name in ["with space.wav", "quote'\"s.wav", "dollar $HOME.wav", "new\nline.wav",
                     "ünïcödé.wav", "-n 3.wav", "back\\slash.wav", "42% "]:
            shutil.copy(music / "b" / "00" / "000.wav", odd / name)
        (odd / "cover.jpg").write_bytes(b"\xff\xd8\xff\xe0 not really")
        (odd / "empty.wav").write_bytes(b"")
        cls.paths = sorted(os.fsencode(p) for p in music.rglob("*") if p.is_file())

        serial = run(*cls.paths, timeout=600)
        assert serial.returncode == 0, serial.stderr
        cls.table = HEADER + b"".join(row_lines(serial.stdout))
        assert len(cls.paths) > 10 * 32 and b"        nan\n" in cls.table

        cls.env = parallel_env(cls.home, QUORL)
        cls.definition, cls.commands = readme_blocks()

    @classmethod
    def tearDownClass(cls):
        cls._tmp.cleanup()

    def run_command(self, command):
        result = subprocess.run(["bash", "-c", self.definition + command], cwd=self.home,
                                env=self.env, capture_output=True, timeout=600)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stderr, b"")
        return (self.home / "loudness.txt").read_bytes()

    def command(self, word):
        found = [c for c in self.commands if word in c]
        self.assertEqual(len(found), 1, "one README command with %r" % word)
        return found[0]

    def test_every_core(self):
        command = [c for c in self.commands if "parallel" in c and "--sshlogin" not in c]
        self.assertEqual(len(command), 1)
        self.assertEqual(self.run_command(command[0]), self.table)

    def test_several_machines(self):
        command = self.command("--sshlogin")
        self.assertEqual(self.run_command(command), self.table)
        # Batches went to the other machines as well.
        hosts = set((self.home / "ssh-hosts").read_text().split())
        self.assertEqual(hosts, set(re.findall(r"\d+/(\w+)", command)))

    def test_xargs(self):
        self.assertEqual(self.run_command(self.command("xargs -0 -P")), self.table)


if __name__ == "__main__":
    unittest.main()
