#!/usr/bin/env python3
"""Checks of bench/report.py, the summary scripts/bench ends with, on the small results folder in
tests/bench/fixture (Google Benchmark and hyperfine JSON as those tools write them, trimmed)."""

import re
import sys
import unittest
from pathlib import Path

SOURCE = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(SOURCE / "bench"))
sys.dont_write_bytecode = True  # no __pycache__ in the source tree

import report  # noqa: E402

FIXTURE = Path(__file__).resolve().parent / "fixture"


def fixture_rows():
    return report.parse_comparisons((FIXTURE / "comparisons.txt").read_text(encoding="utf-8"))


class FiguresTest(unittest.TestCase):
    """A figure is the median and range of a benchmark's own repetitions, in the time it asks for."""

    @classmethod
    def setUpClass(cls):
        cls.programs, cls.contexts = report.load_results(FIXTURE)

    def test_figures(self):
        cases = [
            # program, run name, median ns, fastest ns, slowest ns, repetitions, why
            ("mixer_bench", "BM_Mixer/32", 5000, 4000, 9000, 3,
             "odd count: the middle repetition; CPU time, not the real time; Google's aggregates ignored"),
            ("mixer_bench", "BM_PlainLoopCeiling/32", 3500, 2000, 10000, 4,
             "even count: the mean of the two middle repetitions; the aggregate 'median' entry ignored"),
            ("play_bench", "BM_Play/manual_time", 600, 580, 620, 3,
             "a manual-time benchmark is measured by its real (manual) time"),
            ("play_bench", "BM_Load/process_time", 2.5e6, 2e6, 3e6, 3,
             "a process-time benchmark by its CPU time, in milliseconds converted to nanoseconds"),
        ]
        for program, name, median, low, high, count, why in cases:
            with self.subTest(why):
                figure = self.programs[program][name]
                self.assertEqual(len(figure.times), count)
                self.assertAlmostEqual(figure.median, median)
                self.assertAlmostEqual(figure.low, low)
                self.assertAlmostEqual(figure.high, high)

    def test_a_failed_benchmark_keeps_its_message_and_no_times(self):
        figure = self.programs["mixer_bench"]["BM_Broken"]
        self.assertEqual(figure.times, [])
        self.assertEqual(report.format_figure(figure), "error: the pool grew")

    def test_files_that_are_not_benchmark_results_are_left_out(self):
        self.assertEqual(sorted(self.programs), ["mixer_bench", "play_bench"])

    def test_figures_keep_the_programs_order_and_the_core_they_ran_on(self):
        self.assertEqual(list(self.programs["mixer_bench"]), ["BM_Mixer/32", "BM_PlainLoopCeiling/32", "BM_Broken"])
        self.assertEqual(self.contexts["mixer_bench"]["core"], "3")

    def test_times_read_in_the_unit_that_suits_them(self):
        cases = [(584, "584 ns"), (4770, "4.77 µs"), (1.2345e6, "1.23 ms"), (438e6, "438 ms"), (2.5e9, "2.50 s")]
        for ns, text in cases:
            with self.subTest(ns=ns):
                self.assertEqual(report.format_time(ns), text)
        self.assertEqual(report.format_figure(self.programs["mixer_bench"]["BM_Mixer/32"]), "5.00 µs (4.00–9.00)")


class ComparisonTest(unittest.TestCase):
    """A comparison row: both figures, the ratio of the medians, whether the ranges lie apart, the
    target's verdict, and an honest 'missing' where a side has no figure."""

    @classmethod
    def setUpClass(cls):
        cls.programs, _ = report.load_results(FIXTURE)
        cls.rows = {row.what: report.compare(row, cls.programs) for row in fixture_rows()}

    def test_rows(self):
        cases = [
            # what, ratio cell, ranges cell, target cell
            ("mixer vs plain loop", "1.43×", "overlap", "<= 1.5: met"),
            ("load vs peer, milliseconds vs microseconds", "2.00×", "apart", ">= 2.5: missed"),
            ("a baseline the program does not have", "—", "baseline missing", "—"),
            ("a program that did not run", "—", "ours and baseline missing", "—"),
            ("a benchmark that failed", "—", "ours missing", "—"),
        ]
        for what, ratio, ranges, target in cases:
            with self.subTest(what):
                row = self.rows[what]
                self.assertEqual(row["ratio"], ratio)
                self.assertEqual(row["ranges"], ranges)
                self.assertEqual(row["target"], target)

    def test_a_missing_side_reads_missing_and_the_other_keeps_its_figure(self):
        row = self.rows["a baseline the program does not have"]
        self.assertEqual(row["baseline"], "missing")
        self.assertEqual(row["ours"], "5.00 µs (4.00–9.00)")
        self.assertIsNone(row["ratio_value"])

    def test_malformed_rows_are_refused_with_their_line(self):
        cases = [
            ("core_bench | BM_A | BM_B", ":1: expected"),
            ("# header\ncore_bench | BM_A | | what", ":2: expected"),
            ("core_bench | BM_A | BM_B | what | about 1.2", ":1: a target reads"),
        ]
        for text, message in cases:
            with self.subTest(text):
                with self.assertRaisesRegex(ValueError, re.escape(message)):
                    report.parse_comparisons(text)


class ShippedComparisonsTest(unittest.TestCase):
    """bench/comparisons.txt names programs and benchmarks that exist, so no row reads 'missing'
    because of a typing slip."""

    def test_every_row_names_a_program_and_benchmarks_of_it(self):
        rows = report.parse_comparisons((SOURCE / "bench" / "comparisons.txt").read_text(encoding="utf-8"))
        self.assertGreater(len(rows), 10)
        sources = {}
        for cmake in (SOURCE / "bench").glob("*/CMakeLists.txt"):
            for program in re.findall(r"orvale_bench\((\w+)", cmake.read_text(encoding="utf-8")):
                sources[program] = "".join(p.read_text(encoding="utf-8") for p in cmake.parent.glob("*.cpp"))
        for row in rows:
            with self.subTest(row.what):
                self.assertIn(row.program, sources)
                for name in (row.ours, row.baseline):
                    function = name.split("/")[0]
                    self.assertRegex(sources[row.program], rf"BENCHMARK\({function}\)", name)


class FramePacingTest(unittest.TestCase):
    def test_frame_stats_use_nearest_rank_percentiles(self):
        cases = [
            # frame times, p50, p99, longest, frames over 8 ms
            ([float(i) for i in range(1, 101)], 50.0, 99.0, 100.0, 92),
            ([8.0, 8.0, 8.01], 8.0, 8.01, 8.01, 1),  # exactly 8 ms is not over
            ([3.0], 3.0, 3.0, 3.0, 0),
            ([], 0.0, 0.0, 0.0, 0),
        ]
        for times, p50, p99, longest, over in cases:
            with self.subTest(frames=len(times)):
                stats = report.frame_stats(list(reversed(times)))
                self.assertEqual((stats["p50"], stats["p99"], stats["longest"], stats["over_8ms"]),
                                 (p50, p99, longest, over))
                self.assertEqual(stats["frames"], len(times))

    def test_journey_table_gives_medians_and_ranges_over_the_runs(self):
        import json
        journey = json.loads((FIXTURE / "journey.json").read_text(encoding="utf-8"))
        lines = report.journey_table(journey)
        self.assertEqual(lines[0], "3 runs on core 5")
        for row in ["| p50 frame | 0.50 ms | 0.40–0.60 ms |", "| p99 frame | 14.00 ms | 12.00–16.00 ms |",
                    "| longest frame | 25.00 ms | 20.00–30.00 ms |", "| frames over 8 ms | 120 | 100–140 |",
                    "| peak memory (maximum resident size) | 81.0 MB | 80.0–82.0 MB |"]:
            with self.subTest(row):
                self.assertIn(row, lines)


class StartupTest(unittest.TestCase):
    def test_each_command_beside_the_first(self):
        import json
        data = json.loads((FIXTURE / "startup-dummy.json").read_text(encoding="utf-8"))
        lines = report.startup_table([("dummy", data)])
        self.assertIn("| dummy | bare | 10.0 ms (9.00–11.0) | 1.00× |", lines)
        self.assertIn("| dummy | orvale-play | 55.0 ms (50.0–60.0) | 5.50× |", lines)


class IdleCoreTest(unittest.TestCase):
    def test_least_busy_core(self):
        # (total ticks, idle ticks) before and after, per core
        before = {0: (0, 0), 1: (0, 0), 2: (0, 0), 3: (0, 0)}
        cases = [
            ("the least busy core", [0, 1, 2, 3], {0: (100, 100), 1: (100, 10), 2: (100, 90), 3: (100, 50)}, 2),
            ("core 0 only when nothing else may be used", [0], {0: (100, 10)}, 0),
            ("core 0 passed over when idlest", [0, 1, 3], {0: (100, 100), 1: (100, 50), 3: (100, 60)}, 3),
            ("a tie goes to the highest number", [1, 2, 3], {1: (100, 90), 2: (100, 90), 3: (100, 90)}, 3),
            ("only the cores this process may use", [1], {1: (100, 0), 2: (100, 100)}, 1),
        ]
        for why, allowed, after, expected in cases:
            with self.subTest(why):
                self.assertEqual(report.least_busy(allowed, before, after), expected)


class SummaryTest(unittest.TestCase):
    def test_summary_of_the_fixture_folder(self):
        text = report.summary(FIXTURE, fixture_rows(), "quick mode")
        for part in ["## Comparisons", "## Frame pacing over the tangram journey",
                     "## Start-up to the first presented frame", "## Every figure",
                     "load average (1 min) at the programs' starts 1.5–2.5", "quick mode",
                     "| mixer vs plain loop | mixer_bench | BM_Mixer/32 | 5.00 µs (4.00–9.00) | "
                     "BM_PlainLoopCeiling/32 | 3.50 µs (2.00–10.0) | 1.43× | overlap | <= 1.5: met |",
                     "| mixer_bench | BM_Broken | error: the pool grew | 0 | 3 |"]:
            with self.subTest(part):
                self.assertIn(part, text)


if __name__ == "__main__":
    unittest.main()
