"""quorl-report where memory runs out, at each allocation its main makes in
turn (or from it on): the file being measured is a row "out of memory", or
the run ends with a message and status 2. It never ends through
std::terminate, and never leaves a temporary beside its outputs."""

import concurrent.futures
import json
import os
import subprocess
import tempfile
import unittest
from pathlib import Path

from support import SANITIZED, interleave, sine, write_wav

REPORT = os.environ.get("QUORL_REPORT", "quorl-report")
# An operator new that fails as told (tests/report/support/FailingNew.cpp).
FAILING_NEW = os.environ.get("QUORL_FAILING_NEW_LIBRARY")


@unittest.skipIf(SANITIZED, "the sanitizers' runtime must come first, before a preloaded operator new")
@unittest.skipUnless(FAILING_NEW, "no failing operator new to preload")
class OutOfMemory(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls._tmp = tempfile.TemporaryDirectory(prefix="quorl-memory-")
        cls.dir = Path(cls._tmp.name)
        write_wav(cls.dir / "a.wav", 48000, 2, interleave(sine(1000, 0.5, 1, 48000), sine(500, 0.3, 1, 48000)))
        write_wav(cls.dir / "b.wav", 48000, 1, sine(300, 0.5, 0.7, 48000))
        count = cls.dir / "count"
        done = cls.run_report(cls.dir / "whole", {"QUORL_COUNTING_NEW": str(count)})
        assert done.returncode == 3, done.stderr  # the missing file is not measured
        cls.allocations = int(count.read_text())

    @classmethod
    def tearDownClass(cls):
        cls._tmp.cleanup()

    @classmethod
    def run_report(cls, out, environment):
        """quorl-report on the files as a set, a missing one among them, with
        every output in the folder out."""
        out.mkdir()
        return subprocess.run(
            [REPORT, "-j", "2", "--set", "-o", out / "report.html", "--json", out / "report.json", "--csv",
             out / "report.csv", "a.wav", "b.wav", "missing.wav"],
            cwd=cls.dir, capture_output=True, timeout=120,
            env={**os.environ, "LD_PRELOAD": FAILING_NEW, **environment})

    def check(self, failing):
        """One run with QUORL_FAILING_NEW=failing: what went wrong with it, or
        None, and whether a file was a row out of memory."""
        out = self.dir / ("run-" + failing)
        done = self.run_report(out, {"QUORL_FAILING_NEW": failing})
        left = sorted(path.name for path in out.iterdir() if path.name.startswith("."))
        if done.returncode < 0 or done.returncode not in (3, 2):
            return f"{failing}: status {done.returncode}: {done.stderr[-300:]!r}", False
        if left:
            return f"{failing}: left {left}", False
        if done.returncode == 2:
            if done.stderr not in (b"quorl-report: out of memory\n",
                                   b"quorl-report: no memory to measure the set " + self.dir.name.encode() + b"\n"):
                return f"{failing}: said {done.stderr!r}", False
            return None, False
        names = [entry["status_name"] for entry in json.loads((out / "report.json").read_text())["files"]]
        if names[:2] == ["ok", "ok"] and names[2] in ("no_such_file", "out_of_memory") or \
                "out_of_memory" in names[:2] and names[2] == "no_such_file":
            return None, "out_of_memory" in names
        return f"{failing}: rows {names}", False

    def sweep(self, failings):
        with concurrent.futures.ThreadPoolExecutor(max(2, (os.cpu_count() or 2) // 2)) as pool:
            results = list(pool.map(self.check, failings))
        return [problem for problem, _ in results if problem], sum(row for _, row in results)

    def test_each_allocation_that_fails(self):
        problems, rows = self.sweep([str(n) for n in range(1, self.allocations + 1)])
        self.assertEqual(problems, [])
        self.assertGreater(rows, 0, "some allocation fails while a file is measured")

    def test_every_allocation_from_one_on(self):
        step = max(1, self.allocations // 200)
        problems, _ = self.sweep([f"{n}+" for n in range(1, self.allocations + 1, step)])
        self.assertEqual(problems, [])


if __name__ == "__main__":
    unittest.main()
