"""Writes every master into a scratch folder and prints what FFmpeg shows of it: where the start
timecode is, each stream's fields, how closely the audio streams' packets interleave, and
FFmpeg's figures for each programme. The measurements behind MASTERS.md.

    python3 tests/report/probe_masters.py
"""

import json
import subprocess
import sys
import tempfile
from pathlib import Path

import masters

STREAM_FIELDS = (
    "codec_type", "codec_name", "codec_tag_string", "channels", "channel_layout", "sample_rate",
    "r_frame_rate", "avg_frame_rate", "time_base", "start_pts", "start_time", "duration",
)


# Tags that say nothing of the programmes.
UNTOLD_TAGS = ("file_package_umid", "vendor_id", "encoder")


def probe(path: Path) -> dict:
    command = ["ffprobe", "-v", "error", "-show_format", "-show_streams", "-show_programs", "-of", "json"]
    command.append(str(path))
    return json.loads(subprocess.run(command, capture_output=True, text=True, check=True).stdout)


def timecodes(info: dict) -> list[str]:
    """Every place a timecode tag appears, with the frame rates of its stream."""
    found = []
    if "timecode" in info["format"].get("tags", {}):
        found.append(f"format tag timecode={info['format']['tags']['timecode']}")
    for stream in info["streams"]:
        if "timecode" in stream.get("tags", {}):
            found.append(
                f"stream {stream['index']} ({stream['codec_type']} {stream.get('codec_tag_string')}) tag "
                f"timecode={stream['tags']['timecode']} r_frame_rate={stream['r_frame_rate']} "
                f"avg_frame_rate={stream['avg_frame_rate']}"
            )
    return found


def interleave(path: Path, audio: list[int]) -> tuple[float, int]:
    """The most seconds and packets one audio stream runs ahead of the slowest, demuxed in file order.

    A reader that feeds one decoder per stream and measures them together holds, at each packet read,
    the packets that start after the time every stream has reached."""
    entries = "packet=stream_index,pts_time,duration_time"
    command = ["ffprobe", "-v", "error", "-show_entries", entries, "-of", "csv=p=0", str(path)]
    rows = subprocess.run(command, capture_output=True, text=True, check=True).stdout.split()
    reached = {index: None for index in audio}
    held = {index: [] for index in audio}
    lead, most = 0.0, 0
    for row in rows:
        fields = row.split(",")
        index = int(fields[0])
        if index not in reached:
            continue
        start = float(fields[1])
        end = start + float(fields[2])
        reached[index] = end
        held[index].append(start)
        if None in reached.values():
            continue
        common = min(reached.values())
        for starts in held.values():
            starts[:] = [s for s in starts if s >= common]
        lead = max(lead, max(reached.values()) - common)
        most = max(most, sum(len(starts) for starts in held.values()))
    return lead, most


def report(master: masters.Master) -> None:
    info = probe(master.path)
    form = info["format"]
    print(f"## {master.path.name}: {form['format_name']}, start_time {form.get('start_time')}", end="")
    print(f", duration {form.get('duration')}")
    for line in timecodes(info) or ["no timecode tag"]:
        print(f"  - {line}")
    for program in info.get("programs", []):
        streams = [s["index"] for s in program.get("streams", [])]
        print(f"  - program {program['program_num']} {program.get('tags', {})} streams {streams}")
    audio = []
    for stream in info["streams"]:
        fields = {k: stream[k] for k in STREAM_FIELDS if k in stream}
        tags = {k: v for k, v in stream.get("tags", {}).items() if k not in UNTOLD_TAGS}
        print(f"  - stream {stream['index']}: {fields} tags {tags}")
        if stream["codec_type"] == "audio":
            audio.append(stream["index"])
    if len(audio) > 1:
        lead, packets = interleave(master.path, audio)
        print(f"  - audio interleave: most lead {lead:.4f} s, most packets held {packets}")
    for programme in master.programmes:
        for start, end in ((programme.start, programme.end), (None, None)):
            figures = masters.reference(master.path, programme.picks, programme.layout, start, end)
            print(
                f"  - {programme.label} {programme.layout} {programme.picks} from {start} to {end}: "
                f"I {figures.integrated:.3f} LUFS, LRA {figures.loudness_range:.2f} LU, "
                f"true peak {figures.true_peak:.3f} dBTP"
            )


def main() -> int:
    with tempfile.TemporaryDirectory(prefix="quorl-masters-") as folder:
        for make in masters.MASTERS + masters.FAULTY_MASTERS:
            report(make(folder))
        report(masters.drop_frame_master(folder, "mov"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
