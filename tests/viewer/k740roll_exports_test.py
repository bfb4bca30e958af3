#!/usr/bin/python3
"""k740roll h5 and wav read back with h5py and Python's wave module, sample for sample against
k740roll csv of the same recording (escaped 0xFE/0xFF samples, every kind of record, a time-base
change, pieces larger than the exporter's); an existing output refused without --force; a
missing or damaged recording refused with a clear message.

Usage: k740roll_exports_test.py K740ROLL"""
import os
import random
import struct
import subprocess
import sys
import tempfile
import unittest
import wave

import h5py
import numpy

K740ROLL = sys.argv.pop(1) if len(sys.argv) > 1 else "k740roll"

NONE, GAP, TIME_BASE, POSITION, RANGE = 0, 1, 2, 3, 4
# Samples per second of the time-base bar positions the recordings use.
RATE = {10: 10.0, 14: 250.0, 16: 1000.0}


def record(kind, value):
    return ("record", kind, value)


def encode(items):
    """The bytes of a recording file: u32 record count, then samples (0xFF and 0xFE escaped)
    and 12-byte records."""
    body = bytearray()
    count = 0
    for item in items:
        if isinstance(item, tuple):
            _, kind, value = item
            body += struct.pack("<BBHII", 0xFF, 12, kind, 0, value)
            count += 1
        else:
            samples = numpy.asarray(item, dtype=numpy.uint8)
            out = bytearray()
            # Escapes are rare in the random data: join runs between them.
            special = numpy.flatnonzero(samples >= 0xFE)
            start = 0
            for i in special:
                out += samples[start:i].tobytes()
                out += b"\xfe\x00" if samples[i] == 0xFF else b"\xfe\x01"
                start = i + 1
            out += samples[start:].tobytes()
            body += out
    return struct.pack("<I", count) + bytes(body)


def write_recording(base, items_a, items_b):
    for suffix, items in ((".dta", items_a), (".dtb", items_b)):
        if items is not None:
            with open(base + suffix, "wb") as f:
                f.write(encode(items))


def run(*args):
    return subprocess.run([K740ROLL, *args], capture_output=True, text=True, timeout=600)


def csv_columns(base):
    """Sample arrays of A and B (None for a channel left empty) from k740roll csv."""
    result = run("csv", base)
    assert result.returncode == 0, result.stderr
    lines = result.stdout.splitlines()
    assert lines[0] == "index,time_s,A,B"
    fields = [line.split(",") for line in lines[1:]]
    columns = []
    for k in (2, 3):
        values = [f[k] for f in fields]
        columns.append(None if values and values[0] == "" else
                       numpy.array([int(v) for v in values], dtype=numpy.uint8))
    return columns


class Exports(unittest.TestCase):
    """One recording for all the tests: making it and its CSV is the slow part."""

    @classmethod
    def setUpClass(cls):
        self = cls
        self.dir = tempfile.TemporaryDirectory(prefix="k740roll-exports-",
                                               dir=os.environ.get("K740_TEST_TMP"))
        self.base = os.path.join(self.dir.name, "rec")
        rng = random.Random(27)
        # 1.5 million samples in runs, every kind of record, 0xFE and 0xFF among them, and a
        # time-base change from 10 S/s to 250 S/s and on to 1000 S/s.
        def samples(n, extremes):
            s = numpy.frombuffer(rng.randbytes(n), dtype=numpy.uint8).copy()
            s[::extremes] = 0xFF
            s[1::extremes] = 0xFE
            return s
        self.a_items = [record(RANGE, 3), record(TIME_BASE, 10), samples(400_000, 997),
                        record(GAP, 0), samples(300_000, 13), record(POSITION, 140),
                        record(RANGE, 5), record(TIME_BASE, 14), samples(500_000, 101),
                        record(TIME_BASE, 14), record(TIME_BASE, 16), samples(300_000, 7)]
        self.b_items = [record(RANGE, 6), record(TIME_BASE, 10), samples(700_000, 3),
                        record(POSITION, 140), record(NONE, 0), record(TIME_BASE, 14),
                        samples(500_000, 1009), record(TIME_BASE, 14), record(TIME_BASE, 16),
                        samples(300_010, 2)]
        write_recording(self.base, self.a_items, self.b_items)
        self.a, self.b = csv_columns(self.base)

    @classmethod
    def tearDownClass(cls):
        cls.dir.cleanup()

    def test_csv_holds_the_escaped_samples_cut_to_the_shorter(self):
        self.assertEqual(len(self.a), 1_500_000)  # B's ten extra samples are cut
        self.assertEqual(len(self.b), 1_500_000)
        self.assertIn(0xFF, self.a)
        self.assertIn(0xFE, self.a)
        self.assertIn(0xFF, self.b)
        self.assertIn(0xFE, self.b)

    def expected_events(self):
        rows = []
        for channel, items in ((0, self.a_items), (1, self.b_items)):
            index = 0
            for item in items:
                if isinstance(item, tuple):
                    rows.append((channel, index, item[1], item[2]))
                else:
                    index += len(item)
        return rows

    def test_h5_matches_csv(self):
        out = os.path.join(self.dir.name, "rec.h5")
        result = run("h5", self.base, out)
        self.assertEqual(result.returncode, 0, result.stderr)
        with h5py.File(out, "r") as f:
            for name, expected, range_at_start in (("A", self.a, 3), ("B", self.b, 6)):
                dataset = f[name]
                self.assertEqual(dataset.dtype, numpy.uint8)
                self.assertIsNotNone(dataset.chunks)
                self.assertEqual(dataset.compression, "gzip")
                numpy.testing.assert_array_equal(dataset[:], expected)
                self.assertEqual(dataset.attrs["range"], range_at_start)
                self.assertAlmostEqual(dataset.attrs["volts_per_level"],
                                       [0.0003125, 0.000625, 0.0015625, 0.003125, 0.00625,
                                        0.015625, 0.03125, 0.0625, 0.15625][range_at_start])
                self.assertEqual(dataset.attrs["offset_level"], 128.0)
            events = f["events"][:]
            self.assertEqual(set(events.dtype.names), {"channel", "sample_index", "type", "value"})
            self.assertEqual([tuple(int(e[k]) for k in ("channel", "sample_index", "type", "value"))
                              for e in events], self.expected_events())
            time_bases = f["time_bases"][:]
            self.assertEqual([(int(t["sample_index"]), int(t["position"]), float(t["sample_rate"]))
                              for t in time_bases],
                             [(0, 10, 10.0), (700_000, 14, 250.0), (1_200_000, 16, 1000.0)])
            self.assertEqual(int(f.attrs["sample_count"]), 1_500_000)
            self.assertEqual(float(f.attrs["sample_rate"]), 10.0)

    def test_wav_matches_csv_split_at_time_base_changes(self):
        out = os.path.join(self.dir.name, "rec.wav")
        result = run("wav", self.base, out)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn("1 gap(s)", result.stderr)
        parts = [(out, 10, 0, 700_000),
                 (os.path.join(self.dir.name, "rec-2.wav"), 250, 700_000, 1_200_000),
                 (os.path.join(self.dir.name, "rec-3.wav"), 1000, 1_200_000, 1_500_000)]
        for path, rate, first, end in parts:
            self.assertIn(path, result.stderr)
            with wave.open(path, "rb") as w:
                self.assertEqual(w.getnchannels(), 2)
                self.assertEqual(w.getsampwidth(), 1)
                self.assertEqual(w.getframerate(), rate)
                self.assertEqual(w.getnframes(), end - first)
                frames = numpy.frombuffer(w.readframes(w.getnframes()), dtype=numpy.uint8)
            numpy.testing.assert_array_equal(frames[0::2], self.a[first:end])
            numpy.testing.assert_array_equal(frames[1::2], self.b[first:end])

    def test_existing_output_needs_force(self):
        for command, name in (("h5", "out.h5"), ("wav", "out.wav")):
            out = os.path.join(self.dir.name, name)
            with open(out, "w") as f:
                f.write("keep me")
            result = run(command, self.base, out)
            self.assertEqual(result.returncode, 1)
            self.assertIn("--force", result.stderr)
            with open(out) as f:
                self.assertEqual(f.read(), "keep me")
            result = run(command, "--force", self.base, out)
            self.assertEqual(result.returncode, 0, result.stderr)
            self.assertGreater(os.path.getsize(out), 1_000_000)
        # A later file of a split WAV that exists is refused too, before anything is written.
        os.remove(os.path.join(self.dir.name, "out.wav"))
        result = run("wav", self.base, os.path.join(self.dir.name, "out.wav"))
        self.assertEqual(result.returncode, 1)
        self.assertIn("out-2.wav exists", result.stderr)
        self.assertFalse(os.path.exists(os.path.join(self.dir.name, "out.wav")))

    def test_one_channel_only(self):
        base = os.path.join(self.dir.name, "only-a")
        write_recording(base, self.a_items, None)
        a, b = csv_columns(base)
        self.assertIsNone(b)
        out = os.path.join(self.dir.name, "a.h5")
        self.assertEqual(run("h5", base, out).returncode, 0)
        with h5py.File(out, "r") as f:
            self.assertNotIn("B", f)
            numpy.testing.assert_array_equal(f["A"][:], a)
        out = os.path.join(self.dir.name, "a.wav")
        self.assertEqual(run("wav", base, out).returncode, 0)
        with wave.open(out, "rb") as w:
            frames = numpy.frombuffer(w.readframes(w.getnframes()), dtype=numpy.uint8)
        self.assertTrue((frames[1::2] == 128).all())
        numpy.testing.assert_array_equal(frames[0::2], a[:700_000])


class Refusals(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory(prefix="k740roll-refusals-",
                                               dir=os.environ.get("K740_TEST_TMP"))

    def tearDown(self):
        self.dir.cleanup()

    def test_missing_and_damaged_recordings(self):
        base = os.path.join(self.dir.name, "bad")
        cases = [
            ("missing", None, "cannot open " + base + ".dta or " + base + ".dtb"),
            ("shorter than its header", b"\x01\x00", "shorter than the 4-byte header"),
            ("record of an unknown type", encode([record(RANGE, 3), [1, 2, 3], record(9, 0)]),
             "record 2 (before sample 3) has length 12 and type 9"),
            ("record of a wrong length",
             struct.pack("<I", 1) + b"\x05\x06" + struct.pack("<BBHII", 0xFF, 7, 2, 0, 10),
             "has length 7"),
        ]
        for what, content, message in cases:
            with self.subTest(what):
                for suffix in (".dta", ".dtb"):
                    if os.path.exists(base + suffix):
                        os.remove(base + suffix)
                if content is not None:
                    with open(base + ".dta", "wb") as f:
                        f.write(content)
                for command in ("h5", "wav"):
                    out = os.path.join(self.dir.name, "out." + command)
                    result = run(command, base, out)
                    self.assertEqual(result.returncode, 1, result.stderr)
                    self.assertIn(message, result.stderr)
                    self.assertFalse(os.path.exists(out))

    def test_unwritable_output(self):
        base = os.path.join(self.dir.name, "ok")
        write_recording(base, [record(TIME_BASE, 16), [1, 2, 3]], None)
        for command in ("h5", "wav"):
            result = run(command, base, os.path.join(self.dir.name, "no", "such", "dir.out"))
            self.assertEqual(result.returncode, 1)
            self.assertIn("cannot create", result.stderr)
        result = run("h5", base)
        self.assertEqual(result.returncode, 2)


if __name__ == "__main__":
    unittest.main()
