"""The masters hold what they say they hold, and reference() reads them as their signals must read.

The figures a programme must read are worked out here from its sines alone: each sine's power
through the K-weighting filter, the channel weights of its layout, the 400 ms blocks and 3 s
windows every 100 ms from the start of the range, and the gates."""

import array
import cmath
import dataclasses
import json
import math
import subprocess
import tempfile
import unittest
from pathlib import Path

import masters

# The K-weighting filter at 48 kHz, as two biquads: (b0, b1, b2), (a0, a1, a2).
K_WEIGHTING = (
    ((1.53512485958697, -2.69169618940638, 1.19839281085285), (1.0, -1.69065929318241, 0.73248077421585)),
    ((1.0, -2.0, 1.0), (1.0, -1.99004745483398, 0.99007225036621)),
)
SURROUND_WEIGHT = 1.41
SURROUND_GAIN = 10 * math.log10(SURROUND_WEIGHT)
WEIGHTS = {"LFE": 0.0} | {name: SURROUND_WEIGHT for name in ("BL", "BR", "SL", "SR")}


def k_power_gain(frequency: float) -> float:
    z = cmath.exp(-2j * math.pi * frequency / masters.SAMPLE_RATE)
    gain = 1.0
    for b, a in K_WEIGHTING:
        gain *= (b[0] + b[1] * z + b[2] * z * z) / (a[0] + a[1] * z + a[2] * z * z)
    return abs(gain) ** 2


def lufs(power: float) -> float:
    return -0.691 + 10 * math.log10(power) if power > 0 else -math.inf


def weighted_power(channels, names, t0: float, t1: float) -> float:
    """The mean weighted power of the K-weighted channels from t0 to t1 seconds."""
    energy = 0.0
    for channel, name in zip(channels, names):
        for piece in channel:
            overlap = min(t1, piece.end) - max(t0, piece.start)
            if overlap > 0:
                mean_square = 10 ** (piece.level / 10) / 2 * k_power_gain(piece.frequency)
                energy += WEIGHTS.get(name, 1.0) * overlap * mean_square
    return energy / (t1 - t0)


def window_powers(channels, names, start: float, end: float, length: float) -> list[float]:
    """The powers of the windows of `length` seconds that end every 100 ms after `start`."""
    ends = [start + k / 10 for k in range(round(length * 10), round((end - start) * 10 + 1e-6) + 1)]
    return [weighted_power(channels, names, e - length, e) for e in ends]


def gated(powers: list[float], relative: float) -> list[float]:
    loud = [p for p in powers if lufs(p) > -70]
    if not loud:
        return []
    threshold = lufs(sum(loud) / len(loud)) + relative
    return [p for p in loud if lufs(p) > threshold]


def percentile(values: list[float], fraction: float) -> float:
    """The nearest rank. FFmpeg's range agrees with it where each level of a programme fills the
    top and bottom windows, as the default timing's 5 s halves do; where the percentiles fall
    among windows that straddle a step (halves of 3 s), they differ by some tenths of an LU."""
    ordered = sorted(values)
    return ordered[round((len(ordered) - 1) * fraction)]


def predicted(programme: masters.Programme, start: float, end: float) -> masters.Figures:
    """What the programme's sines must read from start to end seconds."""
    names = masters.layout_channels(programme.layout)
    blocks = gated(window_powers(programme.channels, names, start, end, 0.4), -10)
    integrated = lufs(sum(blocks) / len(blocks)) if blocks else -70.0
    windows = [lufs(p) for p in gated(window_powers(programme.channels, names, start, end, 3.0), -20)]
    loudness_range = percentile(windows, 0.95) - percentile(windows, 0.10) if windows else 0.0
    levels = [p.level for channel in programme.channels for p in channel if p.start < end and p.end > start]
    return masters.Figures(integrated, loudness_range, max(levels, default=-math.inf))


def measure(master: masters.Master, programme: masters.Programme, start=None, end=None) -> masters.Figures:
    return masters.reference(master.path, programme.picks, programme.layout, start, end)


def track_end(programme: masters.Programme) -> float:
    return max(piece.end for channel in programme.channels for piece in channel)


@unittest.skipUnless(masters.ffmpeg_available(), "ffmpeg is not installed")
class ReferenceTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory(prefix="quorl-masters-")
        folder = cls.folder.name
        cls.stereo_pair = masters.mov_stereo_pair(folder)
        cls.eight = masters.mxf_eight_tracks(folder)
        cls.sixteen = masters.mxf_sixteen_tracks(folder)
        cls.ts = masters.ts_two_programmes(folder)

    @classmethod
    def tearDownClass(cls):
        cls.folder.cleanup()

    def assertReads(self, figures, expected, loudness=0.03, spread=0.05, peak=0.02):
        self.assertAlmostEqual(figures.integrated, expected.integrated, delta=loudness)
        self.assertAlmostEqual(figures.loudness_range, expected.loudness_range, delta=spread)
        self.assertAlmostEqual(figures.true_peak, expected.true_peak, delta=peak)

    def test_programmes_read_as_their_sines(self):
        # Over the programme alone, and over the whole track, line-up included.
        for master in (self.stereo_pair, self.eight, self.sixteen):
            for programme in master.programmes:
                for start, end in ((programme.start, programme.end), (0.0, track_end(programme))):
                    with self.subTest(master=master.path.name, programme=programme.label, start=start):
                        figures = measure(master, programme, start, end)
                        self.assertReads(figures, predicted(programme, start, end))

    def test_line_up_left_out_changes_the_figures(self):
        for master in (self.stereo_pair, self.eight):
            for programme in master.programmes:
                with self.subTest(master=master.path.name, programme=programme.label):
                    alone = measure(master, programme, programme.start, programme.end)
                    whole = measure(master, programme)
                    self.assertGreater(whole.integrated - alone.integrated, 1.0)
                    self.assertGreater(whole.loudness_range - alone.loudness_range, 2.0)

    def test_two_equal_sines_at_997_hz_read_their_level(self):
        # Track 1 carries 997 Hz at -20 dBFS for the programme's first half: put on L and R, it
        # reads -20.0 LUFS, the figure the meter is calibrated to.
        start = self.stereo_pair.programmes[0].start
        figures = masters.reference(self.stereo_pair.path, [(1, 1), (1, 1)], "stereo", start, start + 4.0)
        self.assertAlmostEqual(figures.integrated, -20.0, delta=0.02)
        self.assertAlmostEqual(figures.loudness_range, 0.0, delta=0.05)
        self.assertAlmostEqual(figures.true_peak, -20.0, delta=0.02)

    def test_each_position_gets_its_weight(self):
        # The 5.1 Ls track alone, put in each position of a one-channel layout.
        programme = self.eight.programmes[1]
        span = (programme.start, programme.end)
        ls = [programme.picks[4]]
        front = masters.reference(self.eight.path, ls, "FL", *span)
        for name, gain in (("FR", 0.0), ("FC", 0.0), ("BL", SURROUND_GAIN), ("SR", SURROUND_GAIN)):
            with self.subTest(position=name):
                figures = masters.reference(self.eight.path, ls, name, *span)
                self.assertAlmostEqual(figures.integrated - front.integrated, gain, delta=0.01)
                self.assertAlmostEqual(figures.true_peak, front.true_peak, delta=0.001)
        self.assertLessEqual(masters.reference(self.eight.path, ls, "LFE", *span).integrated, -70.0)

    def test_a_5_1_of_only_lfe_reads_below_the_gate_and_peaks_on_it(self):
        programme = self.sixteen.programmes[1]
        picks = [(13, 1), (14, 1), (15, 1), programme.picks[3], (16, 1), (13, 1)]
        figures = masters.reference(self.sixteen.path, picks, "5.1", programme.start, programme.end)
        self.assertLessEqual(figures.integrated, -70.0)
        self.assertAlmostEqual(figures.loudness_range, 0.0)
        self.assertAlmostEqual(figures.true_peak, masters.LFE_LEVEL, delta=0.01)

    def test_a_swap_or_a_mix_up_changes_the_figures(self):
        stereo, surround = self.eight.programmes
        span = (surround.start, surround.end)
        right = measure(self.eight, surround, *span)
        for front, back in ((0, 4), (1, 5), (2, 4)):
            with self.subTest(swap=(front, back)):
                picks, channels = list(surround.picks), list(surround.channels)
                picks[front], picks[back] = picks[back], picks[front]
                channels[front], channels[back] = channels[back], channels[front]
                swapped = dataclasses.replace(surround, picks=tuple(picks), channels=tuple(channels))
                wrong = measure(self.eight, swapped, *span)
                self.assertGreater(abs(right.integrated - wrong.integrated), 0.4)
                self.assertReads(wrong, predicted(swapped, *span))
        main, _, m_and_e = self.sixteen.programmes
        mixed_up = measure(self.sixteen, m_and_e, stereo.start, stereo.end)
        main_figures = measure(self.sixteen, main, stereo.start, stereo.end)
        self.assertGreater(main_figures.integrated - mixed_up.integrated, 5.0)

    def test_coded_programmes_read_as_their_sines(self):
        # AAC and AC-3 change the sines a little; each programme is cut where its track, the
        # encoder's delay included, holds it.
        for programme in self.ts.programmes:
            with self.subTest(programme=programme.label):
                figures = measure(self.ts, programme, programme.start, programme.end)
                delay = programme.start - masters.Timing().programme_start
                expected = predicted(programme, programme.start - delay, programme.end - delay)
                self.assertReads(figures, expected, loudness=0.05, spread=0.1, peak=0.3)

    def test_coded_tracks_start_with_the_encoders_delay(self):
        # The line-up's 1 kHz sine passes half its peak at its fifth sample (sin 30 degrees is at
        # the fourth): in each decoded track, that many samples after the encoder's delay.
        half = 10 ** (masters.LINEUP_LEVEL / 20) / 2
        for track, delay in ((1, masters.AAC_DELAY), (2, masters.AC3_DELAY)):
            with self.subTest(track=track):
                samples = first_samples(self.ts.path, track, 2 * delay)
                first = next(i for i, value in enumerate(samples) if abs(value) > half)
                self.assertGreaterEqual(first, delay)
                self.assertLessEqual(first, delay + 6)


def first_samples(path: Path, track: int, count: int) -> array.array:
    """The first `count` samples of the first channel of an audio track, decoded."""
    command = ["ffmpeg", "-nostdin", "-v", "error", "-i", str(path), "-map", f"0:a:{track - 1}"]
    command += ["-af", "pan=mono|c0=c0", "-t", "0.1", "-f", "f32le", "-c:a", "pcm_f32le", "-"]
    samples = array.array("f")
    samples.frombytes(subprocess.run(command, capture_output=True, check=True).stdout)
    return samples[:count]


def probe(path: Path) -> dict:
    command = ["ffprobe", "-v", "error", "-show_format", "-show_streams", "-of", "json", str(path)]
    return json.loads(subprocess.run(command, capture_output=True, text=True, check=True).stdout)


def audio_streams(info: dict) -> list[dict]:
    return [stream for stream in info["streams"] if stream["codec_type"] == "audio"]


@unittest.skipUnless(masters.ffmpeg_available(), "ffmpeg is not installed")
class MastersTest(unittest.TestCase):
    def test_each_master_holds_the_tracks_and_timecode_it_describes(self):
        with tempfile.TemporaryDirectory(prefix="quorl-masters-") as folder:
            for make in masters.MASTERS + masters.FAULTY_MASTERS:
                master = make(folder)
                with self.subTest(master=master.path.name):
                    info = probe(master.path)
                    audio = audio_streams(info)
                    for programme in master.programmes:
                        self.assertEqual(len(programme.picks), len(masters.layout_channels(programme.layout)))
                        self.assertEqual(len(programme.channels), len(programme.picks))
                        for track, channel in programme.picks:
                            self.assertLessEqual(channel, audio[track - 1]["channels"])
                    tags = [info["format"].get("tags", {})] + [s.get("tags", {}) for s in info["streams"]]
                    timecodes = {t["timecode"] for t in tags if "timecode" in t}
                    self.assertEqual(timecodes, {master.timecode} if master.timecode else set())
                    rates = {s["r_frame_rate"] for s in info["streams"] if s["codec_type"] == "video"}
                    self.assertEqual(rates, {master.frame_rate} if master.frame_rate else set())

    def test_faulty_masters_differ_where_they_say(self):
        with tempfile.TemporaryDirectory(prefix="quorl-masters-") as folder:
            short = audio_streams(probe(masters.mov_short_track(folder, shortfall=2.0).path))
            self.assertEqual([float(s["duration"]) for s in short], [15.0, 13.0])
            mixed = audio_streams(probe(masters.mov_mixed_rates(folder, rate=44100).path))
            self.assertEqual([s["sample_rate"] for s in mixed], ["48000", "44100"])


if __name__ == "__main__":
    unittest.main()
