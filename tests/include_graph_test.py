"""The include check fails on each door planted open, in every spelling, and
passes the tree as it is."""

import pathlib
import shutil
import tempfile
import unittest

import include_graph

ROOT = pathlib.Path(__file__).resolve().parent.parent

# Where an include is planted, what it names, and in which spellings.
PLANTED = [
    ("engine/ExtAudioProcessor.cpp", "the judge",
     ['"judge/DamageJudge.h"', '"DamageJudge.h"', '"platform/judge/DamageJudge.h"',
      '"../platform/judge/DamageJudge.h"']),
    ("engine/ExtAudioProcessor.cpp", "a decoder header",
     ['"decode/FfmpegDemuxer.h"', '"FfmpegDemuxer.h"', '"platform/decode/FfmpegDemuxer.h"']),
    ("engine/ExtAudioProcessor.cpp", "FFmpeg", ["<libavcodec/avcodec.h>"]),
    ("engine/ExtAudioProcessor.cpp", "the oversampler, not the kernels' header", ['"dsp/Oversampler.h"']),
    ("report/page/Timeline.cpp", "a decoder header",
     ['"decode/FfmpegDemuxer.h"', '"FfmpegDemuxer.h"', '"platform/decode/FfmpegDemuxer.h"']),
    ("report/page/Timeline.cpp", "the engine",
     ['"engine/ExtAudioProcessor.h"', '"ExtAudioProcessor.h"', '"../../engine/ExtAudioProcessor.h"']),
    ("report/page/Timeline.cpp", "FFmpeg", ["<libavformat/avformat.h>"]),
    ("report/page/Timeline.cpp", "the data writers", ['"data/Figures.h"', '"report/data/Figures.h"']),
    ("report/data/Figures.cpp", "the page", ['"page/Timeline.h"', '"Timeline.h"']),
    ("report/verdict/Judge.cpp", "the engine", ['"engine/SetLoudness.h"']),
    ("cli/Table.cpp", "the report", ['"measure/MeasureFile.h"', '"report/measure/MeasureFile.h"',
                                     '"MeasureFile.h"']),
    ("cli/Table.cpp", "FFmpeg", ["<libavutil/channel_layout.h>"]),
    ("report/measure/MeasureFile.cpp", "quorl's front end", ['"cli/Table.h"']),
    ("platform/judge/DamageJudge.cpp", "a decoder", ['"decode/FfmpegLog.h"']),
    ("platform/dsp/Oversampler.cpp", "the base, outside the kernels' room", ['"base/OutOfMemory.h"']),
    ("platform/base/AudioStatus.cpp", "a room above", ['"services/FileURL.h"']),
    ("platform/decode/FfmpegDemuxer.cpp", "a header of its own room, bare", ['"StreamChoice.h"']),
    ("report/page/HtmlPage.cpp", "the store", ['"store/MeasurementStore.h"', '"MeasurementStore.h"']),
    ("report/data/JsonDocument.cpp", "the store", ['"store/MeasurementStore.h"']),
    ("report/command/FileWalk.cpp", "the store", ['"store/MeasurementStore.h"']),
    ("report/store/MeasurementStore.cpp", "the room that measures", ['"measure/StoredFiles.h"']),
    ("report/store/MeasurementStore.cpp", "the engine", ['"engine/LoudnessSeries.h"']),
    ("report/measure/StoredFiles.cpp", "SQLite", ["<sqlite3.h>"]),
    ("report/main.cpp", "SQLite", ["<sqlite3.h>"]),
]


class IncludeGraphTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tree = tempfile.TemporaryDirectory()
        cls.root = pathlib.Path(cls.tree.name)
        for layer in include_graph.LAYERS:
            for path in (ROOT / layer).rglob("*"):
                if path.suffix in (".h", ".cpp"):
                    copy = cls.root / path.relative_to(ROOT)
                    copy.parent.mkdir(parents=True, exist_ok=True)
                    shutil.copy(path, copy)

    @classmethod
    def tearDownClass(cls):
        cls.tree.cleanup()

    def test_the_tree_keeps_every_door(self):
        problems, _ = include_graph.check(self.root)
        self.assertEqual(problems, [])

    def test_each_door_planted_open_fails(self):
        for where, what, spellings in PLANTED:
            for spelling in spellings:
                with self.subTest(where=where, include=spelling):
                    path = self.root / where
                    original = path.read_text()
                    path.write_text(f"#include {spelling}\n" + original)
                    try:
                        problems, _ = include_graph.check(self.root)
                    finally:
                        path.write_text(original)
                    self.assertTrue(any(where in problem for problem in problems),
                                    f"{where} including {what} as {spelling} passed")

    def test_a_cycle_fails(self):
        path = self.root / "report/text/Words.h"
        original = path.read_text()
        (self.root / "report/text/Words.h").write_text(original + '\n#include "text/Utf8.h"\n')
        utf8 = self.root / "report/text/Utf8.h"
        utf8_original = utf8.read_text()
        utf8.write_text(utf8_original + '\n#include "text/Words.h"\n')
        try:
            problems, edges = include_graph.check(self.root)
            found = include_graph.cycles(edges)
        finally:
            path.write_text(original)
            utf8.write_text(utf8_original)
        self.assertEqual(problems, [])
        self.assertTrue(any("report/text/Words" in cycle and "report/text/Utf8" in cycle for cycle in found))


if __name__ == "__main__":
    unittest.main()
