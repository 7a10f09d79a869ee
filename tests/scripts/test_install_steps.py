"""Only an explicit install step changes the machine: scripts/install-deps
--check and scripts/test say what is missing and change nothing;
scripts/test --install installs first. Run with the commands they call
stood in for by stubs that log their calls."""

import os
import shutil
import subprocess
import tempfile
import unittest
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]


class InstallSteps(unittest.TestCase):
    def setUp(self):
        self._tmp = tempfile.TemporaryDirectory(prefix="quorl-scripts-")
        self.dir = Path(self._tmp.name)
        self.bin = self.dir / "bin"
        self.bin.mkdir()
        self.log = self.dir / "calls"
        self.log.write_text("")

    def tearDown(self):
        self._tmp.cleanup()

    def stub(self, name, body="exit 0"):
        """A command on the PATH that logs its call, then runs body."""
        path = self.bin / name
        path.write_text(f'#!/bin/sh\necho "{name} $*" >> "{self.log}"\n{body}\n')
        path.chmod(0o755)

    def machine(self, installed):
        """Stubs of what install-deps reads (everything there, or nothing)
        and of everything it would change the machine with."""
        self.stub("dpkg-query", 'echo "install ok installed"' if installed else "exit 1")
        self.stub("locale", 'echo de_DE.utf8' if installed else 'echo C')
        self.stub("getent", "exit 0" if installed else "exit 2")
        for changes in ("apt-get", "sudo", "tee", "sed", "locale-gen"):
            self.stub(changes)

    def run_script(self, script, *args):
        environment = {**os.environ, "PATH": f"{self.bin}:/usr/bin:/bin"}
        return subprocess.run([str(script), *args], capture_output=True, text=True, env=environment,
                              timeout=60)

    def calls(self):
        return [line.split()[0] for line in self.log.read_text().splitlines()]

    def test_a_check_says_what_is_missing_and_changes_nothing(self):
        self.machine(installed=False)
        done = self.run_script(ROOT / "scripts" / "install-deps", "--test", "--check")
        self.assertEqual(done.returncode, 1)
        self.assertIn("ffmpeg", done.stderr)
        self.assertIn("de_DE.UTF-8", done.stderr)
        self.assertIn("localhost", done.stderr)
        self.assertIn("scripts/install-deps --test installs them", done.stderr)
        self.assertFalse({"apt-get", "sudo", "tee", "sed", "locale-gen"} & set(self.calls()), self.calls())

        self.log.write_text("")
        self.machine(installed=True)
        done = self.run_script(ROOT / "scripts" / "install-deps", "--check", "--test")
        self.assertEqual((done.returncode, done.stderr), (0, ""))
        self.assertFalse({"apt-get", "sudo", "tee", "sed", "locale-gen"} & set(self.calls()))

    def test_the_install_step_installs(self):
        self.machine(installed=False)
        self.run_script(ROOT / "scripts" / "install-deps", "--test")
        self.assertIn("apt-get", self.calls())

    def tree(self, check_passes):
        """A copy of scripts/test beside stand-ins for the scripts it calls."""
        scripts = self.dir / "tree" / "scripts"
        scripts.mkdir(parents=True)
        shutil.copy(ROOT / "scripts" / "test", scripts / "test")
        check = "exit 0" if check_passes else 'case "$*" in *--check*) exit 1 ;; esac'
        for name, body in (("install-deps", check), ("build", 'mkdir -p "$QUORL_BUILD_DIR"')):
            path = scripts / name
            path.write_text(f'#!/bin/sh\necho "{name} $*" >> "{self.log}"\n{body}\n')
            path.chmod(0o755)
        self.stub("ctest")
        return scripts / "test"

    def test_the_tests_stop_where_something_is_missing(self):
        done = self.run_script(self.tree(check_passes=False))
        self.assertEqual(done.returncode, 1)
        self.assertIn("scripts/test --install", done.stderr)
        self.assertEqual(self.log.read_text().splitlines(), ["install-deps --test --check"])

    def test_the_tests_run_where_nothing_is_missing(self):
        done = self.run_script(self.tree(check_passes=True), "-R", "x")
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(self.calls(), ["install-deps", "build", "ctest", "build", "ctest"])
        self.assertIn("install-deps --test --check", self.log.read_text())

    def test_the_tests_install_first_when_asked(self):
        done = self.run_script(self.tree(check_passes=False), "--install")
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(self.log.read_text().splitlines()[0], "install-deps --test")
        self.assertEqual(self.calls(), ["install-deps", "build", "ctest", "build", "ctest"])


if __name__ == "__main__":
    unittest.main()
