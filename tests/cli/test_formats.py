"""Every format the decoders know reads like the audio it holds."""

import math
import random
import subprocess

from support import TempDirTest, ffmpeg, interleave, rows, run, sine, write_wav

# name, ffmpeg output options, lossless
FORMATS = [
    ("s16.wav", ["-c:a", "pcm_s16le"], True),
    ("s24.wav", ["-c:a", "pcm_s24le"], True),
    ("s32.wav", ["-c:a", "pcm_s32le"], True),
    ("f32.wav", ["-c:a", "pcm_f32le"], True),
    ("f64.wav", ["-c:a", "pcm_f64le"], True),
    ("s16.aiff", ["-c:a", "pcm_s16be"], True),
    ("s24.caf", ["-c:a", "pcm_s24le"], True),
    ("a.flac", [], True),
    ("alac.m4a", ["-c:a", "alac"], True),
    ("a.mp3", ["-c:a", "libmp3lame", "-b:a", "192k"], False),
    ("aac.m4a", ["-c:a", "aac", "-b:a", "192k"], False),
    ("adts.aac", ["-c:a", "aac", "-b:a", "192k", "-f", "adts"], False),
    ("a.ogg", ["-c:a", "libvorbis", "-q:a", "6"], False),
    ("a.opus", ["-c:a", "libopus", "-b:a", "160k"], False),
]


class FormatsTest(TempDirTest):
    def setUp(self):
        super().setUp()
        # Noise kept below the band that lossy encoders cut.
        rng = random.Random(7)
        noise, level = [], 0.0
        for _ in range(6 * 44100):
            level = 0.8 * level + 0.2 * rng.uniform(-0.2, 0.2)
            noise.append(level)
        left = [a + b for a, b in zip(sine(440, 0.2, 6, 44100), noise)]
        right = [a + b for a, b in zip(sine(660, 0.15, 6, 44100), noise)]
        write_wav(self.dir / "source.wav", 44100, 2, interleave(left, right))
        self.reference = rows(run("source.wav", cwd=self.dir).stdout)[0]

    def test_each_format_reads_like_its_source(self):
        # Lossless files read exactly as their source; lossy ones exactly as
        # what FFmpeg's own command line decodes from them.
        names = []
        for name, options, lossless in FORMATS:
            ffmpeg("-i", self.dir / "source.wav", *options, self.dir / name)
            names.append(name)
            if not lossless:
                ffmpeg("-i", self.dir / name, "-c:a", "pcm_f32le", self.dir / (name + ".wav"))
                names.append(name + ".wav")
        result = run(*names, cwd=self.dir)
        self.assertClean(result)
        readings = {row[0]: row[1:] for row in rows(result.stdout)}
        for name, _, lossless in FORMATS:
            with self.subTest(format=name):
                expected = self.reference[1:] if lossless else readings[name + ".wav"]
                self.assertEqual(readings[name], expected)
                self.assertAlmostEqual(readings[name][0], self.reference[1], delta=0.5)

    def test_encoder_delay_is_trimmed(self):
        # A tone faded in and out, so that the encoders have no edges to ring at.
        tone = sine(1000, 0.5, 5, 44100)
        fade = 4410
        for i in range(fade):
            gain = 0.5 - 0.5 * math.cos(math.pi * i / fade)
            tone[i] *= gain
            tone[-1 - i] *= gain
        write_wav(self.dir / "tone.wav", 44100, 2, interleave(tone, tone))
        ffmpeg("-i", self.dir / "tone.wav", "-c:a", "libmp3lame", "-b:a", "256k", self.dir / "tone.mp3")
        ffmpeg("-i", self.dir / "tone.wav", "-c:a", "aac", "-b:a", "256k", self.dir / "tone.m4a")
        tone, mp3, aac = rows(run("tone.wav", "tone.mp3", "tone.m4a", cwd=self.dir).stdout)
        for encoded in (mp3, aac):
            with self.subTest(format=encoded[0]):
                self.assertAlmostEqual(encoded[1], tone[1], delta=0.1 + 1e-9)
                self.assertAlmostEqual(encoded[3], tone[3], delta=0.2 + 1e-9)

    def test_dts_carried_in_a_wav_file_is_decoded(self):
        # A DTS stream written as 16-bit PCM into a WAV file, as on DTS CDs:
        # read as PCM it would be loud noise.
        ffmpeg("-i", self.dir / "source.wav", "-ar", "48000", "-c:a", "dca", "-strict", "-2",
               self.dir / "a.dts")
        ffmpeg("-f", "s16le", "-ar", "48000", "-ac", "2", "-i", self.dir / "a.dts", "-c", "copy",
               self.dir / "dts.wav")
        raw, wrapped = rows(run("a.dts", "dts.wav", cwd=self.dir).stdout)
        self.assertEqual(wrapped[1:], raw[1:])
        self.assertAlmostEqual(wrapped[1], self.reference[1], delta=0.5)

    def test_the_audio_of_a_video_file_is_measured(self):
        ffmpeg("-f", "lavfi", "-i", "testsrc=size=160x120:rate=10:duration=6", "-i",
               self.dir / "source.wav", "-c:v", "mpeg4", "-c:a", "aac", "-b:a", "192k", "-shortest",
               self.dir / "clip.mp4")
        row = rows(run("clip.mp4", cwd=self.dir).stdout)[0]
        self.assertAlmostEqual(row[1], self.reference[1], delta=0.1 + 1e-9)


class EstimatedLengthTest(TempDirTest):
    """A VBR MP3 without its Xing header, or raw ADTS, whose loud part comes first:
    FFmpeg estimates its length from the bit rate of the start, far too short."""

    def duration(self, path):
        return float(subprocess.run(["ffprobe", "-v", "quiet", "-show_entries", "format=duration",
                                     "-of", "csv=p=0", path], capture_output=True, check=True,
                                    text=True).stdout)

    def test_reads_the_same_as_the_same_audio_decoded_to_wav(self):
        ffmpeg("-f", "lavfi", "-i", "anoisesrc=d=20:c=white:a=0.5:seed=3", "-f", "lavfi", "-i",
               "anullsrc=d=20:r=44100", "-filter_complex",
               "[0][1]concat=n=2:v=0:a=1,aformat=channel_layouts=stereo", "-ar", "44100",
               self.dir / "source.wav")
        cases = [("noxing.mp3", ["-c:a", "libmp3lame", "-q:a", "2", "-write_xing", "0"]),
                 ("raw.aac", ["-c:a", "aac", "-f", "adts"])]
        for name, options in cases:
            with self.subTest(format=name):
                encoded = self.dir / name
                decoded = self.dir / (name + ".wav")
                ffmpeg("-i", self.dir / "source.wav", *options, encoded)
                ffmpeg("-i", encoded, decoded)
                self.assertLess(self.duration(encoded), 0.8 * self.duration(decoded),
                                "the fixture must fool the bit-rate estimate")
                result = run(encoded, decoded)
                self.assertClean(result)
                from_encoded, from_decoded = rows(result.stdout)
                self.assertEqual(from_encoded[1:], from_decoded[1:])
