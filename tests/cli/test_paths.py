"""Arguments are paths in the file system: a name that looks like an option
or a URL is the file of that name, and a list or playlist is never followed."""

import os
import subprocess

from support import HEADER, MEASURED_TONE, QUORL, TempDirTest, nan_row, row_lines, run, sine, tone, write_wav


class PathTest(TempDirTest):
    NAMES = ["-", "--help", "http://x", "http://host/x.wav", "concat:a.wav|b.wav", "pipe:0",
             "subfile:,,start,0,end,0,,:a.wav", "rtsp:x", "file:a.wav", "tcp:127.0.0.1:9"]

    def test_a_file_named_like_an_option_or_a_url_is_the_file_read(self):
        # Where no file of the name exists the row is nan (HostileInputTest).
        # Standard input and what the names refer to hold other levels.
        write_wav(self.dir / "a.wav", 48000, 1, sine(1000, 0.25, 1, 48000))
        write_wav(self.dir / "b.wav", 48000, 1, sine(1000, 0.25, 1, 48000))
        for name in self.NAMES:
            (self.dir / name).parent.mkdir(parents=True, exist_ok=True)
            tone(self.dir / name)
        result = run(*self.NAMES, cwd=self.dir, piped=(self.dir / "a.wav").read_bytes())
        self.assertClean(result)
        self.assertEqual(row_lines(result.stdout),
                         [os.path.basename(name).ljust(40).encode() + MEASURED_TONE
                          for name in self.NAMES])

    def test_lists_and_playlists_never_open_what_they_name(self):
        # Every file a list names is a FIFO with no writer: opening one for
        # reading blocks, so a list followed hangs the run.
        fifos = ["ffconcat.wav", "ffconcat-absolute.wav", "list.wav", "m3u.wav", "hls.ts",
                 "hls-absolute.ts", "variant.m3u8"]
        for name in fifos:
            os.mkfifo(self.dir / name)
        lists = {
            "list.ffconcat": "ffconcat version 1.0\nfile 'ffconcat.wav'\nfile '%s'\n"
                             % (self.dir / "ffconcat-absolute.wav"),
            "list.txt": "file 'list.wav'\n",
            "list.m3u": "#EXTM3U\n#EXTINF:1,x\nm3u.wav\n",
            "list.m3u8": "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:1\n#EXTINF:1.0,\nhls.ts\n"
                         "#EXTINF:1.0,\n%s\n#EXT-X-ENDLIST\n" % (self.dir / "hls-absolute.ts"),
            "master.m3u8": "#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=128000\nvariant.m3u8\n",
            "stream.sdp": "v=0\no=- 0 0 IN IP4 127.0.0.1\ns=x\nc=IN IP4 127.0.0.1\nt=0 0\n"
                          "m=audio 5004 RTP/AVP 0\n",
        }
        for name, text in lists.items():
            (self.dir / name).write_text(text)
        process = subprocess.Popen([QUORL, *lists], cwd=self.dir, stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE)
        try:
            stdout, stderr = process.communicate(timeout=600)
        except subprocess.TimeoutExpired:
            opened = []
            for name in fifos:
                try:  # succeeds only while a reader has the FIFO open
                    os.close(os.open(self.dir / name, os.O_WRONLY | os.O_NONBLOCK))
                    opened.append(name)
                except OSError:
                    pass
            process.kill()
            process.communicate()
            self.fail("quorl hung opening a file a list names: %s" % (opened or "(none open now)"))
        self.assertEqual((process.returncode, stderr), (0, b""))
        self.assertEqual(stdout, HEADER + b"".join(nan_row(n) for n in lists),
                         "no progress either: nothing is read")
