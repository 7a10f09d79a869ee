"""The EBU loudness test signals against the minimum requirements of EBU Tech 3341."""

import unittest

from support import SHARED, TempDirTest, rows, run

EBU = SHARED / "ebu"

# file: (expected integrated loudness, or None; expected true peak, or None)
EXPECTED = {
    "seq-3341-1-16bit.wav": (-23.0, None),
    "seq-3341-2-16bit.wav": (-33.0, None),
    "seq-3341-15-24bit.wav": (None, -6.0),
    "seq-3341-16-24bit.wav": (None, -6.0),
    "seq-3341-17-24bit.wav": (None, -6.0),
    "seq-3341-18-24bit.wav": (None, -6.0),
    "seq-3341-19-24bit.wav": (None, 3.0),
    "seq-3341-20-24bit.wav": (None, 0.0),
    "seq-3341-21-24bit.wav": (None, 0.0),
    "seq-3341-22-24bit.wav": (None, 0.0),
    "seq-3341-23-24bit.wav": (None, 0.0),
}


@unittest.skipUnless(EBU.is_dir(), "the EBU test signals are not here")
class EbuFilesTest(TempDirTest):
    def test_readings_meet_the_tolerances(self):
        names = sorted(EXPECTED)
        result = run(*[EBU / n for n in names])
        self.assertClean(result)
        for name, il, lra, tp in rows(result.stdout):
            expected_il, expected_tp = EXPECTED[name]
            with self.subTest(file=name):
                if expected_il is not None:
                    self.assertLessEqual(abs(il - expected_il), 0.1 + 1e-9)
                    self.assertEqual(lra, 0.0, "a steady tone has no range")
                if expected_tp is not None:
                    self.assertGreaterEqual(tp, expected_tp - 0.4 - 1e-9)
                    self.assertLessEqual(tp, expected_tp + 0.2 + 1e-9)
