"""Files that end early, and real-world odd files."""

import math
import subprocess
import unittest

from support import SHARED, TempDirTest, rows, run, sine, write_wav


class CutFileTest(TempDirTest):
    def test_a_wav_cut_short_is_measured_over_what_it_holds(self):
        write_wav(self.dir / "whole.wav", 48000, 1, sine(1000, 0.5, 4, 48000))
        data = (self.dir / "whole.wav").read_bytes()
        for cut in (len(data) // 2, len(data) // 2 + 1):
            (self.dir / "cut.wav").write_bytes(data[:cut])
            whole, part = rows(run("whole.wav", "cut.wav", cwd=self.dir).stdout)
            self.assertEqual(part[1], whole[1], cut)


@unittest.skipUnless((SHARED / "corpus" / "mutagen").is_dir(), "the odd-file corpus is not here")
class CorpusTest(TempDirTest):
    """Real-world odd files: every one gets its row in a single run. Those that
    FFmpeg's command line decodes to audio without an error are measured; those it
    reports errors on are never read as silence; those it decodes to nothing may
    hold nothing (silence) or state audio they do not hold (nan)."""

    @staticmethod
    def ffmpeg_decodes_cleanly(path):
        result = subprocess.run(["ffmpeg", "-nostdin", "-v", "error", "-i", path, "-map", "0:a:0",
                                 "-f", "f32le", "-"], capture_output=True, timeout=600)
        return result.returncode == 0 and not result.stderr, len(result.stdout) > 0

    def test_every_file_gets_its_row(self):
        folder = SHARED / "corpus" / "mutagen"
        files = sorted(p for p in folder.iterdir() if p.is_file())
        result = run(*files, timeout=600)
        self.assertClean(result)
        table = rows(result.stdout)
        self.assertEqual([r[0] for r in table], [p.name for p in files])
        for path, (name, il, lra, tp) in zip(files, table):
            with self.subTest(file=name):
                clean, decodes_audio = self.ffmpeg_decodes_cleanly(path)
                if clean and decodes_audio:
                    self.assertFalse(math.isnan(il) or math.isnan(lra) or math.isnan(tp))
                elif not clean:
                    self.assertFalse(il == -math.inf and tp == -math.inf, "read as silence")
