"""Paths that look like something else, files that refer to other files, and
files that are not what they claim: every one gets its row, and the run goes on."""

import math
import os
import shutil
import subprocess
import unittest

from support import HEADER, SHARED, TempDirTest, ffmpeg, nan_row, row_lines, rows, run, sine, write_wav

MEASURED_TONE = b"        -9.0        +0.0          -6.0\n"


class PathTest(TempDirTest):
    NAMES = ["http://host/x.wav", "concat:a.wav|b.wav", "pipe:0", "subfile:,,start,0,end,0,,:a.wav",
             "rtsp:x", "file:a.wav", "tcp:127.0.0.1:9"]

    def test_names_that_look_like_urls_or_protocols_are_files_here(self):
        result = run(*self.NAMES, cwd=self.dir)
        self.assertClean(result)
        self.assertEqual([r[0] for r in rows(result.stdout)],
                         ["x.wav", "concat:a.wav|b.wav", "pipe:0", "subfile:,,start,0,end,0,,:a.wav",
                          "rtsp:x", "file:a.wav", "tcp:127.0.0.1:9"])
        self.assertTrue(all(math.isnan(r[1]) for r in rows(result.stdout)), "none of them exists")

        write_wav(self.dir / "a.wav", 48000, 1, sine(1000, 0.5, 1, 48000))
        write_wav(self.dir / "b.wav", 48000, 1, sine(1000, 0.25, 1, 48000))
        for name in self.NAMES:
            (self.dir / name).parent.mkdir(parents=True, exist_ok=True)
            write_wav(self.dir / name, 48000, 1, sine(1000, 0.5, 1, 48000))
        result = run(*self.NAMES, cwd=self.dir)
        self.assertClean(result)
        for line in row_lines(result.stdout):
            self.assertTrue(line.endswith(MEASURED_TONE), line)

    def test_lists_and_playlists_never_open_what_they_name(self):
        write_wav(self.dir / "real.wav", 48000, 1, sine(1000, 0.5, 1, 48000))
        (self.dir / "list.ffconcat").write_text("ffconcat version 1.0\nfile 'real.wav'\n")
        (self.dir / "list.txt").write_text("file 'real.wav'\n")
        (self.dir / "list.m3u8").write_text("#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1.0,\n"
                                            "real.wav\n#EXT-X-ENDLIST\n")
        (self.dir / "list.m3u").write_text("real.wav\n")
        (self.dir / "stream.sdp").write_text("v=0\no=- 0 0 IN IP4 127.0.0.1\ns=x\nc=IN IP4 127.0.0.1\n"
                                             "t=0 0\nm=audio 5004 RTP/AVP 0\n")
        names = ["list.ffconcat", "list.txt", "list.m3u8", "list.m3u", "stream.sdp"]
        result = run(*names, cwd=self.dir, timeout=60)
        self.assertClean(result)
        self.assertEqual(result.stdout, HEADER + b"".join(nan_row(n) for n in names),
                         "no progress either: nothing is read")


class DamagedFileTest(TempDirTest):
    def test_files_that_cannot_be_measured_get_nan_rows(self):
        (self.dir / "empty.wav").write_bytes(b"")
        (self.dir / "text.wav").write_text("not audio, only words\n" * 50)
        (self.dir / "folder.flac").mkdir()
        ffmpeg("-f", "lavfi", "-i", "color=c=red:size=32x32:duration=1", "-frames:v", "1",
               self.dir / "image.png")
        write_wav(self.dir / "source.wav", 44100, 2, sine(440, 0.5, 4, 44100) * 2)
        for name in ("damaged.mp3", "damaged.flac", "damaged.m4a"):
            path = self.dir / name
            ffmpeg("-i", self.dir / "source.wav", path)
            data = bytearray(path.read_bytes())
            middle = len(data) // 2
            data[middle:middle + 2048] = bytes((i * 7919) & 0xFF for i in range(2048))
            path.write_bytes(bytes(data))
        names = ["empty.wav", "text.wav", "folder.flac", "image.png", "damaged.mp3", "damaged.flac",
                 "damaged.m4a"]
        result = run(*names, "source.wav", cwd=self.dir)
        self.assertClean(result)
        self.assertEqual(row_lines(result.stdout)[:-1], [nan_row(n) for n in names])
        self.assertTrue(math.isfinite(rows(result.stdout)[-1][1]), "the run goes on after them")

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
    FFmpeg's command line decodes without an error are measured; those it
    reports errors on are never read as silence."""

    @staticmethod
    def ffmpeg_decodes_cleanly(path):
        result = subprocess.run(["ffmpeg", "-nostdin", "-v", "error", "-i", path, "-map", "0:a:0",
                                 "-f", "null", "-"], capture_output=True, timeout=60)
        return result.returncode == 0 and not result.stderr

    def test_every_file_gets_its_row(self):
        folder = SHARED / "corpus" / "mutagen"
        files = sorted(p for p in folder.iterdir() if p.is_file())
        result = run(*files, timeout=600)
        self.assertClean(result)
        table = rows(result.stdout)
        self.assertEqual([r[0] for r in table], [p.name for p in files])
        for path, (name, il, lra, tp) in zip(files, table):
            with self.subTest(file=name):
                if self.ffmpeg_decodes_cleanly(path):
                    self.assertFalse(math.isnan(il) or math.isnan(lra) or math.isnan(tp))
                else:
                    self.assertFalse(il == -math.inf and tp == -math.inf, "read as silence")


@unittest.skipUnless(shutil.which("valgrind"), "valgrind is not installed")
class MemoryTest(TempDirTest):
    """No read or write outside a buffer, and nothing leaked, on any of them."""

    def test_odd_and_damaged_files_under_memcheck(self):
        write_wav(self.dir / "source.wav", 44100, 2, sine(440, 0.5, 3, 44100) * 2)
        files = [self.dir / "source.wav"]
        for name in ("damaged.mp3", "damaged.flac", "damaged.ogg", "cut.m4a"):
            path = self.dir / name
            ffmpeg("-i", self.dir / "source.wav", path)
            data = bytearray(path.read_bytes())
            if name.startswith("cut"):
                data = data[: len(data) * 2 // 3]
            else:
                middle = len(data) // 2
                data[middle:middle + 1024] = bytes((i * 7919) & 0xFF for i in range(1024))
            path.write_bytes(bytes(data))
            files.append(path)
        corpus = SHARED / "corpus" / "mutagen"
        if corpus.is_dir():
            files += sorted(p for p in corpus.iterdir() if p.is_file())
        result = subprocess.run(["valgrind", "-q", "--error-exitcode=99", "--leak-check=full",
                                 "--errors-for-leak-kinds=definite,indirect", os.environ["QUORL"],
                                 *files], capture_output=True, timeout=900)
        self.assertEqual(result.returncode, 0, result.stderr.decode(errors="replace")[-4000:])
        self.assertEqual(len(rows(result.stdout)), len(files))
