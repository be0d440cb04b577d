#!/usr/bin/env python3
"""The benchmark figures of one scripts/bench run, as the tables a reader can trust.

  report.py summary RESULTS_DIR [--comparisons FILE] [--out FILE] [--mode TEXT]
      One Markdown summary of a results folder: every comparison of bench/comparisons.txt
      (ours beside its baseline: medians, ranges, the ratio of the medians), the frame pacing of
      the journey runs, the start-up timings, and every other figure. Printed and, with --out,
      written to a file.
  report.py frame-stats FILE [--max-rss-kb N]
      p50, p99, the longest frame and the frames over 8 ms of one frame-times file (one time in
      ms per line), and the run's peak memory when given, as one JSON line.
  report.py journey RUNS [--core N] [--out FILE]
      The medians and ranges over the journey's runs (one frame-stats line each), as a table;
      with --out, the runs also as the JSON the summary reads.
  report.py idle-core
      The number of the least busy core this process may run on, measured over half a second.

A figure is the median of a benchmark's repetitions (Google Benchmark's "iteration" entries; its
own aggregates are ignored), with the range from the fastest to the slowest repetition. The time
is the one the benchmark asks to be measured by: manual or real time when its name says so
(".../manual_time", ".../real_time"), CPU time otherwise (of its thread, or of the whole process
for ".../process_time").
"""

import argparse
import json
import math
import os
import statistics
import sys
import time
from dataclasses import dataclass, field
from pathlib import Path

NS_PER_UNIT = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}
SLOW_FRAME_MS = 8.0


@dataclass
class Figure:
    """The repetitions of one benchmark, in nanoseconds."""

    program: str
    name: str
    times: list = field(default_factory=list)
    error: str = ""

    @property
    def median(self):
        return statistics.median(self.times)

    @property
    def low(self):
        return min(self.times)

    @property
    def high(self):
        return max(self.times)


def measured_time(entry):
    """The time of one Google Benchmark entry that the benchmark asked for, in nanoseconds."""
    name = entry.get("run_name", entry.get("name", ""))
    key = "real_time" if name.endswith(("/manual_time", "/real_time")) else "cpu_time"
    return entry[key] * NS_PER_UNIT[entry.get("time_unit", "ns")]


def load_program(path):
    """Figures of one Google Benchmark JSON file, by run name in the program's order, and the
    file's context (machine, load, the core it ran on)."""
    with open(path, encoding="utf-8") as f:
        data = json.load(f)
    program = Path(path).stem
    figures = {}
    # Interleaved runs are written as each benchmark finishes; the program's own order reads better.
    entries = sorted(data.get("benchmarks", []),
                     key=lambda e: (e.get("family_index", 0), e.get("per_family_instance_index", 0)))
    for entry in entries:
        if entry.get("run_type", "iteration") != "iteration":
            continue
        name = entry.get("run_name", entry["name"])
        figure = figures.setdefault(name, Figure(program, name))
        if entry.get("error_occurred"):
            figure.error = entry.get("error_message", "error")
            continue
        figure.times.append(measured_time(entry))
    return figures, data.get("context", {})


def load_results(folder):
    """Every Google Benchmark JSON file of a results folder: {program: {run name: Figure}} and
    {program: context}."""
    programs, contexts = {}, {}
    for path in sorted(Path(folder).glob("*.json")):
        try:
            with open(path, encoding="utf-8") as f:
                data = json.load(f)
        except (OSError, ValueError):
            continue
        if not isinstance(data, dict) or "benchmarks" not in data:
            continue
        programs[path.stem], contexts[path.stem] = load_program(path)
    return programs, contexts


@dataclass
class Comparison:
    program: str
    ours: str
    baseline: str
    what: str
    target: str = ""  # e.g. "<= 1.2": the largest (or smallest, ">=") ratio of medians we accept


def parse_comparisons(text, source="comparisons"):
    """Rows of `program | ours | baseline | what is compared | target`; '#' starts a comment.
    Raises ValueError naming the line of a malformed row."""
    rows = []
    for number, line in enumerate(text.splitlines(), 1):
        line = line.split("#", 1)[0].strip()
        if not line:
            continue
        cells = [c.strip() for c in line.split("|")]
        if len(cells) not in (4, 5) or not all(cells[:4]):
            raise ValueError(f"{source}:{number}: expected 'program | ours | baseline | what [| target]'")
        if len(cells) == 5 and cells[4] and parse_target(cells[4]) is None:
            raise ValueError(f"{source}:{number}: a target reads '<= 1.2' or '>= 0.5', not '{cells[4]}'")
        rows.append(Comparison(*cells))
    return rows


def parse_target(text):
    """('<=', 1.2) from '<= 1.2' (also '≤'), None when it is not a target."""
    text = text.replace("≤", "<=").replace("≥", ">=").strip()
    for op in ("<=", ">="):
        if text.startswith(op):
            try:
                return op, float(text[len(op):])
            except ValueError:
                return None
    return None


def unit_of(ns):
    """The largest unit in which `ns` is at least 1."""
    return next((u for u in ("s", "ms", "us") if ns >= NS_PER_UNIT[u]), "ns")


def format_time(ns, unit=None):
    """`ns` in the unit that suits it (or in `unit`), three significant figures."""
    unit = unit or unit_of(ns)
    value = ns / NS_PER_UNIT[unit]
    digits = max(0, 2 - int(math.floor(math.log10(abs(value))))) if value else 0
    return f"{value:.{digits}f} {unit.replace('us', 'µs')}"


def format_figure(figure):
    """'12.3 µs (11.9–13.0)', or why there is no figure."""
    if figure is None:
        return "missing"
    if not figure.times:
        return f"error: {figure.error}" if figure.error else "no runs"
    unit = unit_of(figure.median)
    low, high = (format_time(v, unit).split()[0] for v in (figure.low, figure.high))
    return f"{format_time(figure.median, unit)} ({low}–{high})"


def compare(row, programs):
    """One table row of a comparison: the two figures, the ratio of their medians, whether their
    ranges lie apart, and the target's verdict."""
    ours = programs.get(row.program, {}).get(row.ours)
    base = programs.get(row.program, {}).get(row.baseline)
    cells = {"what": row.what, "ours": format_figure(ours), "baseline": format_figure(base),
             "ours_name": row.ours, "baseline_name": row.baseline, "program": row.program,
             "ratio": "—", "ranges": "—", "target": row.target or "—", "ratio_value": None}
    if ours is None or base is None or not ours.times or not base.times:
        missing = [n for n, f in (("ours", ours), ("baseline", base)) if f is None or not f.times]
        cells["ranges"] = " and ".join(missing) + " missing"
        return cells
    ratio = ours.median / base.median
    cells["ratio_value"] = ratio
    cells["ratio"] = f"{ratio:.2f}×"
    apart = ours.low > base.high or ours.high < base.low
    cells["ranges"] = "apart" if apart else "overlap"
    target = parse_target(row.target) if row.target else None
    if target:
        op, bound = target
        met = ratio <= bound if op == "<=" else ratio >= bound
        cells["target"] = f"{row.target}: {'met' if met else 'missed'}"
    return cells


def comparison_table(rows, programs):
    lines = ["| comparison | program | ours | median (range) | baseline | median (range) | ours ÷ baseline | ranges | target |",
             "|---|---|---|---|---|---|---|---|---|"]
    for row in rows:
        c = compare(row, programs)
        lines.append(f"| {c['what']} | {c['program']} | {c['ours_name']} | {c['ours']} | {c['baseline_name']} | "
                     f"{c['baseline']} | {c['ratio']} | {c['ranges']} | {c['target']} |")
    return lines


def figures_table(programs, contexts):
    lines = ["| program | benchmark | median (range) | repetitions | core |", "|---|---|---|---|---|"]
    for program, figures in programs.items():
        core = contexts.get(program, {}).get("core", "—")
        for figure in figures.values():
            lines.append(f"| {program} | {figure.name} | {format_figure(figure)} | {len(figure.times)} | {core} |")
    return lines


def percentile(sorted_values, p):
    """The nearest-rank percentile: the smallest value with at least p % of the values at or below it."""
    if not sorted_values:
        return 0.0
    rank = max(1, math.ceil(p / 100.0 * len(sorted_values)))
    return sorted_values[rank - 1]


def frame_stats(times_ms):
    values = sorted(times_ms)
    return {"frames": len(values), "p50": percentile(values, 50), "p99": percentile(values, 99),
            "longest": values[-1] if values else 0.0,
            "over_8ms": sum(1 for v in values if v > SLOW_FRAME_MS)}


def read_frame_times(path):
    with open(path, encoding="utf-8") as f:
        return [float(line) for line in f if line.strip()]


JOURNEY_ROWS = [("p50", "p50 frame"), ("p99", "p99 frame"), ("longest", "longest frame"),
                ("over_8ms", "frames over 8 ms"), ("frames", "frames"),
                ("max_rss_kb", "peak memory (maximum resident size)")]


def journey_value(key, value):
    """(number, unit) of one journey figure as the table shows it."""
    if key == "max_rss_kb":
        return f"{value / 1024:.1f}", " MB"
    if key in ("p50", "p99", "longest"):
        return f"{value:.2f}", " ms"
    return f"{value:g}", ""


def journey_table(journey):
    """Medians and ranges of each figure over the journey's runs."""
    runs = journey.get("runs", [])
    lines = [f"{len(runs)} runs on core {journey.get('core', '—')}", "",
             "| figure | median | range |", "|---|---|---|"]
    for key, label in JOURNEY_ROWS:
        values = [r[key] for r in runs if key in r]
        if not values:
            continue
        median, unit = journey_value(key, statistics.median(values))
        low, _ = journey_value(key, min(values))
        high, _ = journey_value(key, max(values))
        lines.append(f"| {label} | {median}{unit} | {low}–{high}{unit} |")
    return lines


def startup_table(results):
    """Every command of each hyperfine file beside the file's first command (the bare window)."""
    lines = ["| condition | command | median (range) | ÷ first command |", "|---|---|---|---|"]
    for condition, data in results:
        commands = data.get("results", [])
        if not commands:
            continue
        first = statistics.median(commands[0]["times"]) if commands[0].get("times") else None
        for c in commands:
            times = [t * 1e9 for t in c.get("times", [])]
            if not times:
                continue
            figure = Figure("startup", c.get("command", "?"), times)
            ratio = f"{figure.median / (first * 1e9):.2f}×" if first else "—"
            lines.append(f"| {condition} | {figure.name} | {format_figure(figure)} | {ratio} |")
    return lines


def summary(folder, comparisons, mode=""):
    programs, contexts = load_results(folder)
    out = ["# Benchmark summary", ""]
    loads = [c["load_avg"][0] for c in contexts.values() if c.get("load_avg")]
    first = next(iter(contexts.values()), {})
    facts = [f"date {first.get('date', time.strftime('%Y-%m-%dT%H:%M:%S'))}"]
    if first.get("num_cpus"):
        facts.append(f"{first['num_cpus']} cores at {first.get('mhz_per_cpu', '?')} MHz")
    if loads:
        facts.append(f"load average (1 min) at the programs' starts {min(loads):.1f}–{max(loads):.1f}")
    if mode:
        facts.append(mode)
    out += ["; ".join(facts) + ".", "",
            "Medians of the repetitions with their range (fastest–slowest); each program pinned to one core, "
            "its benchmarks interleaved in random order. Ratios are of medians (time ÷ time: below 1 ours is faster); "
            "'overlap' means the two ranges overlap, so the difference is within this run's noise.", "",
            "## Comparisons", ""]
    out += comparison_table(comparisons, programs)
    journey_file = Path(folder) / "journey.json"
    if journey_file.exists():
        with open(journey_file, encoding="utf-8") as f:
            out += ["", "## Frame pacing over the tangram journey", ""] + journey_table(json.load(f))
    startup = []
    for path in sorted(Path(folder).glob("startup-*.json")):
        with open(path, encoding="utf-8") as f:
            startup.append((path.stem.removeprefix("startup-"), json.load(f)))
    if startup:
        out += ["", "## Start-up to the first presented frame (hyperfine)", ""] + startup_table(startup)
    out += ["", "## Every figure", ""] + figures_table(programs, contexts)
    return "\n".join(out) + "\n"


def idle_core(sample_seconds=0.5):
    """The least busy core of those this process may use (core 0, which takes most interrupts,
    only when it is the sole choice); ties go to the highest number."""
    allowed = sorted(os.sched_getaffinity(0))

    def snapshot():
        busy = {}
        with open("/proc/stat", encoding="utf-8") as f:
            for line in f:
                name, *values = line.split()
                if name.startswith("cpu") and name[3:].isdigit():
                    ticks = [int(v) for v in values]
                    busy[int(name[3:])] = (sum(ticks), ticks[3] + ticks[4])  # total, idle + iowait
        return busy

    before = snapshot()
    time.sleep(sample_seconds)
    after = snapshot()
    return least_busy(allowed, before, after)


def least_busy(allowed, before, after):
    def load(core):
        total = after[core][0] - before[core][0]
        idle = after[core][1] - before[core][1]
        return 1.0 - idle / total if total > 0 else 1.0

    candidates = [c for c in allowed if c in before and c in after and (c != 0 or len(allowed) == 1)]
    if not candidates:
        return allowed[0]
    return min(sorted(candidates, reverse=True), key=load)


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    sub = parser.add_subparsers(dest="command", required=True)
    s = sub.add_parser("summary")
    s.add_argument("folder")
    s.add_argument("--comparisons", default=str(Path(__file__).with_name("comparisons.txt")))
    s.add_argument("--out")
    s.add_argument("--mode", default="")
    f = sub.add_parser("frame-stats")
    f.add_argument("file")
    f.add_argument("--max-rss-kb", type=int)
    j = sub.add_parser("journey")
    j.add_argument("runs")
    j.add_argument("--core", default="—")
    j.add_argument("--out")
    sub.add_parser("idle-core")
    args = parser.parse_args(argv)

    if args.command == "summary":
        with open(args.comparisons, encoding="utf-8") as c:
            rows = parse_comparisons(c.read(), args.comparisons)
        text = summary(args.folder, rows, args.mode)
        if args.out:
            Path(args.out).write_text(text, encoding="utf-8")
        sys.stdout.write(text)
    elif args.command == "frame-stats":
        stats = frame_stats(read_frame_times(args.file))
        if args.max_rss_kb is not None:
            stats["max_rss_kb"] = args.max_rss_kb
        print(json.dumps(stats))
    elif args.command == "journey":
        with open(args.runs, encoding="utf-8") as r:
            journey = {"core": args.core, "runs": [json.loads(line) for line in r if line.strip()]}
        if args.out:
            Path(args.out).write_text(json.dumps(journey, indent=1) + "\n", encoding="utf-8")
        print("\n".join(journey_table(journey)))
    else:
        print(idle_core())
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main(sys.argv[1:]))
    except (OSError, ValueError) as e:
        print(f"report.py: {e}", file=sys.stderr)
        sys.exit(1)
