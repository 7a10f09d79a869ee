"""Broadcast masters made with the ffmpeg command line, and FFmpeg's figures for their programmes.

A master holds several programmes: stereo and 5.1 mixes spread over mono tracks or packed into one
multichannel track, after a line-up of 1 kHz tone at -18 dBFS and a second of silence. Every channel
of a programme carries its own sine (its own frequency and level), and each programme steps down in
level halfway through, so its loudness range is not zero and each programme reads its own figures:
taking a channel from the wrong track, in the wrong position or with the wrong weight changes them.
The 5.1 mixes carry a loud 50 Hz tone on the LFE, which is left out of the loudness but sets the
true peak. Each writer returns a Master that says which programmes the file holds, where each of
their channels is, and what each channel carries (so a test can work out what it must read).

Tracks are counted among the file's audio streams from 1, and channels within a track from 1, in
the order FFmpeg's decoder gives them. Steps and edges fall at multiples of half a second, where
every sine of an integer frequency crosses zero, so a change of level leaves no step in the signal.

reference() measures a programme with FFmpeg's ebur128 filter, the figures to check quorl against.
"""

import functools
import math
import shutil
import subprocess
import tempfile
from dataclasses import dataclass
from pathlib import Path
from typing import NamedTuple

LINEUP_FREQUENCY = 1000
LINEUP_LEVEL = -18.0
START_TIMECODE = "10:00:00:00"
DROP_FRAME_TIMECODE = "10:00:00;00"
VIDEO_SIZE = "64x36"
SAMPLE_RATE = 48000


@dataclass(frozen=True)
class Piece:
    """A sine of `frequency` Hz peaking at `level` dBFS from `start` to `end` seconds of its track."""

    start: float
    end: float
    frequency: int
    level: float


# A channel is the pieces it carries, in time order; it is silent between and after them.
Channel = tuple[Piece, ...]


@dataclass(frozen=True)
class Timing:
    """How long the line-up tone, the silence after it and the programme last, in seconds."""

    lineup: float = 4.0
    gap: float = 1.0
    programme: float = 10.0

    @property
    def programme_start(self) -> float:
        return self.lineup + self.gap

    @property
    def duration(self) -> float:
        return self.lineup + self.gap + self.programme


@dataclass(frozen=True)
class Programme:
    """A programme of a master.

    picks: (audio track from 1, channel within the track from 1) for each channel of `layout`, an
    FFmpeg layout name, in the layout's order. start and end: the programme's span in seconds,
    None where no line-up precedes it. channels: what each pick carries.
    """

    label: str
    picks: tuple[tuple[int, int], ...]
    layout: str
    start: float | None
    end: float | None
    channels: tuple[Channel, ...]


@dataclass(frozen=True)
class Master:
    """A written master: its path, its programmes, and the start timecode and video frame rate it
    was written with (None where the container carries none)."""

    path: Path
    programmes: tuple[Programme, ...]
    timecode: str | None
    frame_rate: str | None


@dataclass(frozen=True)
class _Track:
    channels: tuple[Channel, ...]
    duration: float
    sample_rate: int = SAMPLE_RATE
    layout: str | None = None
    language: str = "eng"
    title: str = ""


# The programmes' sines, (frequency in Hz, level in dBFS) in layout order, and the level step in dB
# that their second half takes.
STEREO = ((997, -20.0), (1201, -22.0))
STEREO_STEP = -6.0
LFE_LEVEL = -8.0
SURROUND = ((440, -26.0), (620, -27.0), (997, -24.0), (50, LFE_LEVEL), (1800, -19.0), (2500, -21.0))
SURROUND_STEP = -9.0
M_AND_E = ((330, -27.0), (777, -29.0))
M_AND_E_STEP = -4.0
# The samples FFmpeg's encoders put before the signal, which their decoders give back in MPEG-TS.
AAC_DELAY = 1024
AC3_DELAY = 256


def _programme_channels(timing: Timing, tones, step: float) -> tuple[Channel, ...]:
    """Line-up, silence, then each tone at its level and at its level plus `step` for the second
    half of the programme."""
    lineup = (Piece(0.0, timing.lineup, LINEUP_FREQUENCY, LINEUP_LEVEL),) if timing.lineup > 0 else ()
    start = timing.programme_start
    half = start + timing.programme / 2
    end = timing.duration
    return tuple(
        lineup + (Piece(start, half, frequency, level), Piece(half, end, frequency, level + step))
        for frequency, level in tones
    )


def _programme(label, picks, layout, timing, channels, delay: float = 0.0) -> Programme:
    """The programme, its span moved `delay` seconds later where the decoded track starts with an
    encoder's delay."""
    if timing.lineup <= 0 and timing.gap <= 0:
        start = end = None
    else:
        start, end = timing.programme_start + delay, timing.duration + delay
    return Programme(label, tuple(picks), layout, start, end, tuple(channels))


def _expression(channel: Channel) -> str:
    """An aevalsrc expression for the channel: nested conditions over its pieces, 0 elsewhere."""
    expression = "0"
    for piece in reversed(channel):
        amplitude = 10 ** (piece.level / 20)
        expression = (
            f"if(gte(t,{piece.start!r})*lt(t,{piece.end!r}),"
            f"{amplitude!r}*sin(2*PI*{piece.frequency}*t),{expression})"
        )
    return expression


def _source(track: _Track) -> str:
    exprs = "|".join(_expression(channel) for channel in track.channels)
    source = f"aevalsrc=exprs='{exprs}':s={track.sample_rate}:d={track.duration!r}"
    if track.layout:
        source += f":c={track.layout}"
    return source


def _run(command: list[str]) -> None:
    done = subprocess.run(command, capture_output=True, text=True)
    if done.returncode != 0:
        raise RuntimeError(f"{' '.join(command)}\n{done.stderr}")


def _write(
    path: Path,
    tracks: list[_Track],
    *,
    video: str | None,
    frame_rate: str = "25",
    timecode: str | None = None,
    audio_codec: str = "pcm_s24le",
    extra: tuple[str, ...] = (),
) -> None:
    """Writes the tracks as audio streams in order, after a tiny black video of `video` codec."""
    duration = max(track.duration for track in tracks)
    command = ["ffmpeg", "-nostdin", "-v", "error", "-y"]
    if video:
        command += ["-f", "lavfi", "-i", f"color=c=black:s={VIDEO_SIZE}:r={frame_rate}:d={duration!r}"]
    for track in tracks:
        command += ["-f", "lavfi", "-i", _source(track)]
    if video:
        command += ["-map", "0:v", "-c:v", video, "-threads", "1"]
    first = 1 if video else 0
    for i, track in enumerate(tracks):
        command += ["-map", f"{first + i}:a"]
        command += [f"-metadata:s:a:{i}", f"language={track.language}"]
        if track.title:
            command += [f"-metadata:s:a:{i}", f"title={track.title}"]
            command += [f"-metadata:s:a:{i}", f"handler_name={track.title}"]
    command += ["-c:a", audio_codec, *extra]
    if timecode:
        command += ["-timecode", timecode]
    command.append(str(path))
    _run(command)


def _mono_tracks(channels, titles, duration) -> list[_Track]:
    return [_Track((channel,), duration, title=title) for channel, title in zip(channels, titles)]


SURROUND_NAMES = ("L", "R", "C", "LFE", "Ls", "Rs")


def _stereo_pair_tracks(timing: Timing):
    channels = _programme_channels(timing, STEREO, STEREO_STEP)
    return channels, _mono_tracks(channels, ("Stereo L", "Stereo R"), timing.duration)


def mov_stereo_pair(folder, timing: Timing = Timing()) -> Master:
    """MOV: tiny ProRes video at 25 fps, 2 mono PCM tracks making a stereo programme, timecode."""
    path = Path(folder) / "stereo-pair.mov"
    channels, tracks = _stereo_pair_tracks(timing)
    _write(path, tracks, video="prores_ks", timecode=START_TIMECODE)
    programme = _programme("stereo", [(1, 1), (2, 1)], "stereo", timing, channels)
    return Master(path, (programme,), START_TIMECODE, "25/1")


def mov_short_track(folder, timing: Timing = Timing(), shortfall: float = 2.0) -> Master:
    """The stereo-pair MOV whose track 2 stops `shortfall` seconds before track 1."""
    path = Path(folder) / "short-track.mov"
    channels, tracks = _stereo_pair_tracks(timing)
    short_end = timing.duration - shortfall
    kept = [piece for piece in channels[1] if piece.start < short_end]
    cut = tuple(Piece(p.start, min(p.end, short_end), p.frequency, p.level) for p in kept)
    tracks[1] = _Track((cut,), short_end, title=tracks[1].title)
    _write(path, tracks, video="prores_ks", timecode=START_TIMECODE)
    programme = _programme("stereo", [(1, 1), (2, 1)], "stereo", timing, (channels[0], cut))
    return Master(path, (programme,), START_TIMECODE, "25/1")


def mov_mixed_rates(folder, timing: Timing = Timing(), rate: int = 44100) -> Master:
    """The stereo-pair MOV whose track 2 is sampled at `rate` and track 1 at 48 kHz."""
    path = Path(folder) / "mixed-rates.mov"
    channels, tracks = _stereo_pair_tracks(timing)
    tracks[1] = _Track(tracks[1].channels, timing.duration, sample_rate=rate, title=tracks[1].title)
    _write(path, tracks, video="prores_ks", timecode=START_TIMECODE)
    programme = _programme("stereo", [(1, 1), (2, 1)], "stereo", timing, channels)
    return Master(path, (programme,), START_TIMECODE, "25/1")


def _stereo_and_surround(timing: Timing):
    stereo = _programme_channels(timing, STEREO, STEREO_STEP)
    surround = _programme_channels(timing, SURROUND, SURROUND_STEP)
    return stereo, surround


def mxf_eight_tracks(folder, timing: Timing = Timing()) -> Master:
    """MXF OP1a: tiny MPEG-2 video at 25 fps and 8 mono PCM tracks, 1-2 stereo and 3-8 5.1."""
    path = Path(folder) / "eight-tracks.mxf"
    stereo, surround = _stereo_and_surround(timing)
    titles = ("Stereo L", "Stereo R") + tuple(f"5.1 {name}" for name in SURROUND_NAMES)
    tracks = _mono_tracks(stereo + surround, titles, timing.duration)
    _write(path, tracks, video="mpeg2video", timecode=START_TIMECODE)
    programmes = (
        _programme("stereo", [(1, 1), (2, 1)], "stereo", timing, stereo),
        _programme("5.1", [(track, 1) for track in range(3, 9)], "5.1", timing, surround),
    )
    return Master(path, programmes, START_TIMECODE, "25/1")


def mxf_sixteen_tracks(folder, timing: Timing = Timing()) -> Master:
    """MXF OP1a: video and 16 mono PCM tracks, 1-2 stereo, 3-8 5.1, 9-10 stereo M&E, 11-12 a 1 kHz
    -18 dBFS tone throughout, 13-16 silent. The OP1a muxer wants a video stream, first."""
    path = Path(folder) / "sixteen-tracks.mxf"
    stereo, surround = _stereo_and_surround(timing)
    m_and_e = _programme_channels(timing, M_AND_E, M_AND_E_STEP)
    tone = (Piece(0.0, timing.duration, LINEUP_FREQUENCY, LINEUP_LEVEL),)
    channels = stereo + surround + m_and_e + (tone, tone) + ((),) * 4
    titles = (
        ("Stereo L", "Stereo R")
        + tuple(f"5.1 {name}" for name in SURROUND_NAMES)
        + ("M&E L", "M&E R", "Tone", "Tone", "", "", "", "")
    )
    tracks = _mono_tracks(channels, titles, timing.duration)
    _write(path, tracks, video="mpeg2video", timecode=START_TIMECODE)
    programmes = (
        _programme("stereo", [(1, 1), (2, 1)], "stereo", timing, stereo),
        _programme("5.1", [(track, 1) for track in range(3, 9)], "5.1", timing, surround),
        _programme("M&E", [(9, 1), (10, 1)], "stereo", timing, m_and_e),
    )
    return Master(path, programmes, START_TIMECODE, "25/1")


def mov_eight_channels(folder, timing: Timing = Timing()) -> Master:
    """MOV: video and one 8-channel PCM track, channels 1-2 stereo and 3-8 5.1, a tmcd track. The
    MOV muxer labels any 8-channel track 7.1, which says nothing of the programmes it holds."""
    path = Path(folder) / "eight-channels.mov"
    stereo, surround = _stereo_and_surround(timing)
    _write(path, [_Track(stereo + surround, timing.duration)], video="prores_ks", timecode=START_TIMECODE)
    programmes = (
        _programme("stereo", [(1, 1), (1, 2)], "stereo", timing, stereo),
        _programme("5.1", [(1, channel) for channel in range(3, 9)], "5.1", timing, surround),
    )
    return Master(path, programmes, START_TIMECODE, "25/1")


def ts_two_programmes(folder, timing: Timing = Timing()) -> Master:
    """MPEG-TS: programme 1 a stereo AAC stream, programme 2 an AC-3 5.1 stream, no timecode.

    The AC-3 decoder gives 5.1(side): FL FR FC LFE SL SR. The encoders' delays (1024 samples for
    AAC, 256 for AC-3) stay in the stream: each decoded track starts with its delay, so each
    programme's span is given from the first sample its track decodes to, that much later. The
    streams' timestamps run early by the same delays: aligned by timestamp, the programmes line up."""
    path = Path(folder) / "two-programmes.ts"
    stereo, surround = _stereo_and_surround(timing)
    tracks = [
        _Track(stereo, timing.duration, layout="stereo", title="Stereo"),
        _Track(surround, timing.duration, layout="5.1(side)", language="fra", title="Surround"),
    ]
    programmes_options = (
        "-c:a:0", "aac", "-b:a:0", "192k", "-c:a:1", "ac3", "-b:a:1", "448k",
        "-program", "title=Stereo:program_num=1:st=0",
        "-program", "title=Surround:program_num=2:st=1",
    )
    _write(path, tracks, video=None, extra=programmes_options)
    surround_picks = [(2, channel) for channel in range(1, 7)]
    programmes = (
        _programme("stereo", [(1, 1), (1, 2)], "stereo", timing, stereo, AAC_DELAY / SAMPLE_RATE),
        _programme("5.1", surround_picks, "5.1(side)", timing, surround, AC3_DELAY / SAMPLE_RATE),
    )
    return Master(path, programmes, None, None)


def drop_frame_master(folder, container: str = "mxf", timing: Timing = Timing()) -> Master:
    """The stereo pair as 2 mono tracks beside a 29.97 fps video, start timecode 10:00:00;00
    drop-frame, in MXF (MPEG-2 video) or MOV (ProRes)."""
    path = Path(folder) / f"drop-frame.{container}"
    channels, tracks = _stereo_pair_tracks(timing)
    video = "mpeg2video" if container == "mxf" else "prores_ks"
    _write(path, tracks, video=video, frame_rate="30000/1001", timecode=DROP_FRAME_TIMECODE)
    programme = _programme("stereo", [(1, 1), (2, 1)], "stereo", timing, channels)
    return Master(path, (programme,), DROP_FRAME_TIMECODE, "30000/1001")


# Every master as it is made by default, for the tests that go over them all.
MASTERS = (
    mov_stereo_pair,
    mxf_eight_tracks,
    mxf_sixteen_tracks,
    mov_eight_channels,
    ts_two_programmes,
    drop_frame_master,
)
# The masters a programme cannot be measured in: a track shorter than the other, mixed rates.
FAULTY_MASTERS = (mov_short_track, mov_mixed_rates)


class Figures(NamedTuple):
    integrated: float  # LUFS; -70.0 where no block passes the gates, as FFmpeg says
    loudness_range: float  # LU
    true_peak: float  # dBTP


def ffmpeg_available() -> bool:
    return shutil.which("ffmpeg") is not None and shutil.which("ffprobe") is not None


@functools.cache
def layout_channels(layout: str) -> tuple[str, ...]:
    """The channel names of an FFmpeg layout: a standard name (5.1) or names joined by + (FL+BL)."""
    if "+" in layout:
        return tuple(layout.split("+"))
    listing = subprocess.run(["ffmpeg", "-hide_banner", "-layouts"], capture_output=True, text=True).stdout
    names = listing.split("Standard channel layouts:", 1)[1]
    for line in names.splitlines():
        fields = line.split()
        if len(fields) == 2 and fields[0] == layout:
            return tuple(fields[1].split("+"))
    singles = listing.split("Standard channel layouts:", 1)[0]
    if any(line.split()[:1] == [layout] for line in singles.splitlines()):
        return (layout,)
    raise ValueError(f"no FFmpeg channel layout named {layout}")


# The true peak is read on a copy raised by this factor: ebur128 gives its peaks as linear values to
# three decimals, too coarse at broadcast levels, and the gain is exact in double precision.
_PEAK_GAIN = 1000.0


def _trim(start: float | None, end: float | None) -> str:
    if start is None and end is None:
        return ""
    bounds = []
    if start is not None:
        bounds.append(f"start={start!r}")
    if end is not None:
        bounds.append(f"end={end!r}")
    return f"atrim={':'.join(bounds)},asetpts=PTS-STARTPTS,"


def programme_graph(picks, layout: str, start=None, end=None, folder: Path = Path(".")) -> str:
    """The filter graph reference() runs: each track trimmed by its own timestamps, the picked
    channels joined into the layout in order, and two ebur128 filters writing their metadata to
    loudness.txt and peak.txt in `folder`."""
    names = layout_channels(layout)
    if len(names) != len(picks):
        raise ValueError(f"{len(picks)} channels picked for {layout}, which has {len(names)}")
    if any(c in folder.as_posix() for c in "':\\,;[]"):
        raise ValueError(f"{folder} cannot be named in a filter graph")
    tracks = sorted({track for track, _ in picks})
    uses = {track: [i for i, (t, _) in enumerate(picks) if t == track] for track in tracks}
    parts = []
    for track in tracks:
        outs = "".join(f"[s{i}]" for i in uses[track])
        parts.append(f"[0:a:{track - 1}]{_trim(start, end)}asplit={len(uses[track])}{outs}")
    for i, (_, channel) in enumerate(picks):
        parts.append(f"[s{i}]pan=mono|c0=c{channel - 1}[p{i}]")
    inputs = "".join(f"[p{i}]" for i in range(len(picks)))
    mapping = "|".join(f"{i}.0-{name}" for i, name in enumerate(names))
    join = f"join=inputs={len(picks)}:channel_layout={'+'.join(names)}:map={mapping}"
    parts.append(f"{inputs}{join},asplit=2[l][t]")
    loudness, peak = folder / "loudness.txt", folder / "peak.txt"
    parts.append(
        f"[l]ebur128=metadata=1:framelog=verbose,ametadata=print:file={loudness.as_posix()}[ol]"
    )
    parts.append(
        f"[t]volume={_PEAK_GAIN!r}:precision=double,"
        f"ebur128=peak=true:metadata=1:framelog=verbose,ametadata=print:file={peak.as_posix()}[ot]"
    )
    return ";".join(parts)


def _last_values(path: Path) -> dict[str, float]:
    values = {}
    for line in path.read_text().splitlines():
        key, sep, value = line.partition("=")
        if sep and key.startswith("lavfi.r128."):
            values[key[len("lavfi.r128."):]] = float(value)
    return values


def _all_values(path: Path, prefix: str) -> list[float]:
    """Every value of the keys that start with lavfi.r128.<prefix>, over all frames."""
    key = f"lavfi.r128.{prefix}"
    lines = path.read_text().splitlines()
    return [float(line.partition("=")[2]) for line in lines if line.startswith(key)]


def reference(path, picks, layout: str, start: float | None = None, end: float | None = None) -> Figures:
    """FFmpeg's integrated loudness, loudness range and true peak for the programme made of `picks`
    ((audio track from 1, channel from 1) in the order of `layout`'s channels) from start to end
    seconds (None: from the first sample, to the last).

    Seconds are those of the ffmpeg command's timeline, where 0 is the earliest start among the
    file's streams in MOV and MXF, and among the streams the graph decodes in MPEG-TS: for a
    programme of one MPEG-TS stream, its first decoded sample. Each track is cut at its own
    timestamps, to the sample, before its channels are joined, so tracks that start apart stay
    aligned; the joined programme ends with its shortest track. FFmpeg measures at 48 kHz only:
    it resamples a track of another rate to 48 kHz before the join."""
    with tempfile.TemporaryDirectory(prefix="quorl-reference-") as folder:
        graph = programme_graph(picks, layout, start, end, Path(folder))
        command = ["ffmpeg", "-nostdin", "-v", "error", "-i", str(path), "-filter_complex", graph]
        command += ["-map", "[ol]", "-map", "[ot]", "-f", "null", "-"]
        _run(command)
        loudness = _last_values(Path(folder) / "loudness.txt")
        peaks = _all_values(Path(folder) / "peak.txt", "true_peak")
    if "I" not in loudness or not peaks:
        return Figures(math.nan, math.nan, math.nan)
    true_peak = max(peaks) / _PEAK_GAIN
    return Figures(
        loudness["I"],
        loudness["LRA"],
        20 * math.log10(true_peak) if true_peak > 0 else -math.inf,
    )
