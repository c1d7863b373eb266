#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Turns the result files of bench/run into docs/benchmarks.md and docs/kd_tree.png.

Usage: report.py RESULTS_DIR DOCS_DIR. Every RESULTS_DIR/NAME.json holds the raw Google
Benchmark repetitions of one program (NAME.load the machine's load while it ran).
Benchmarks are named BM_<Workload>_<impl>/<n>; implementations named velkpp or velkpp_<variant>
are ours, the others peers. For every workload and n the report shows each implementation's
median over its repetitions with the min-max range, and each ratio velkpp / peer of medians.
Peers named <peer>_leaf<L> are shown at leaf size 10 and at their best leaf size (the leaf
size with the smallest median in that row). No figure is the best of several runs. A program
that bench/run ran twice, because the machine was loaded the first time, also has
NAME.rerun.json: each of its tables is followed by the second run's.
"""
import glob, json, math, os, re, statistics, subprocess, sys

out, docs = sys.argv[1], sys.argv[2]
scale = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}
NAME = re.compile(r"BM_([A-Za-z0-9]+)_(\w+?)/(\d+)(/.*)?$")

# K-d workloads are shown per item (query, point, step); the others per iteration.
PER_ITEM = [(re.compile(r"Kd\w*Build$"), "time per point (inserts and build)"),
            (re.compile(r"Kd\w*Load$"), "time per point (a load, or inserts and build)"),
            (re.compile(r"Kd\w*Steps"), "time per insert (with its share of the queries)"),
            (re.compile(r"^Kd"), "time per query")]


def cpu_model():
    try:
        for line in open("/proc/cpuinfo"):
            if line.startswith("model name"):
                return line.split(":", 1)[1].strip()
    except OSError:
        pass
    return "unknown"


def per_item_label(workload):
    for pattern, label in PER_ITEM:
        if pattern.search(workload):
            return label
    return None


# runs[workload][n][impl] = list of ns (per item for k-d workloads, else per iteration);
# reruns the same for the second runs (NAME.rerun.json).
runs, reruns, programs, sources = {}, {}, {}, {}
for path in sorted(glob.glob(os.path.join(out, "*.json"))):
    program = os.path.splitext(os.path.basename(path))[0]
    data = json.load(open(path))
    if "benchmarks" not in data:
        continue
    programs[program] = data.get("context", {})
    second = program.endswith(".rerun")
    for b in data["benchmarks"]:
        if b.get("run_type", "iteration") != "iteration" or b.get("error_occurred"):
            continue
        m = NAME.match(b.get("run_name", b["name"]))
        if not m:
            continue
        workload, impl, n = m.group(1), m.group(2), int(m.group(3))
        if per_item_label(workload) and b.get("items_per_second"):
            t = 1e9 / b["items_per_second"]
        else:
            t = b["real_time"] * scale[b.get("time_unit", "ns")]
        into = reruns if second else runs
        into.setdefault(workload, {}).setdefault(n, {}).setdefault(impl, []).append(t)
        if not second:
            sources.setdefault(workload, set()).add(program)


def unit_of(ns):
    for unit, f in (("s", 1e9), ("ms", 1e6), ("us", 1e3)):
        if ns >= f:
            return unit, f
    return "ns", 1.0


def fmt(ns):
    unit, f = unit_of(ns)
    return "%.3g %s" % (ns / f, unit)


def num(x):
    return "%.3g" % x if x < 1000 else "%.0f" % x


def cell(ts):
    """Median (min–max), the range in the median's unit."""
    med = statistics.median(ts)
    unit, f = unit_of(med)
    return "%s %s (%s–%s)" % (num(med / f), unit, num(min(ts) / f), num(max(ts) / f))


def ours(impl):
    return impl == "velkpp" or impl.startswith("velkpp_")


def columns(row):
    """The implementations of one row as (label, median, repetitions): velkpp's variants,
    then peers; a <peer>_leaf<L> family becomes '<peer> leaf 10' and '<peer> best leaf'."""
    mine, peers, leaves = [], [], {}
    for impl in sorted(row):
        m = re.match(r"(\w+)_leaf(\d+)$", impl)
        if m:
            leaves.setdefault(m.group(1), {})[int(m.group(2))] = row[impl]
        elif ours(impl):
            mine.append((impl.replace("_", " "), row[impl], None))
        else:
            peers.append((impl.replace("_", " "), row[impl], None))
    for peer, by_leaf in sorted(leaves.items()):
        if 10 in by_leaf:
            peers.insert(0, ("%s leaf 10" % peer, by_leaf[10], None))
        best = min(by_leaf, key=lambda leaf: statistics.median(by_leaf[leaf]))
        peers.insert(1 if 10 in by_leaf else 0, ("%s best leaf" % peer, by_leaf[best], best))
    return mine, peers


def ratio(a, b):
    return statistics.median(a) / statistics.median(b)


# Worst ratio per goal: goals[name] = [(ratio, workload, n, mine, peer)]
goals = {}


def note_goal(workload, n, mine, peer, r, run):
    for name, pattern, peer_pattern in GOALS:
        if re.search(pattern, workload + " " + mine) and re.search(peer_pattern, peer):
            goals.setdefault(name, []).append((r, workload + run, n, mine, peer))


# (goal, workload-and-velkpp pattern, peer pattern): the ratios that each goal bounds.
GOALS = [
    ("k-d query and rangeQuery at most 0.8x nanoflann (leaf 10 and best leaf)",
     r"^Kd\w+K\d+ velkpp (query|range)$", r"^nanoflann (leaf 10|best leaf)$"),
    ("k-d nearest at most 0.8x nanoflann knnSearch", r"^Kd\w+K\d+ velkpp nearest$",
     r"^nanoflann (leaf 10|best leaf)$"),
    ("k-d within at most 0.8x nanoflann radiusSearch (sorted)", r"^Kd\w+Within\w+ velkpp$",
     r"^nanoflann (leaf 10|best leaf)$"),
    ("k-d nearest into a reused vector at most 0.8x nanoflann knnSearch",
     r"^Kd\w+K\d+ velkpp nearest into$", r"^nanoflann (leaf 10|best leaf)$"),
    ("k-d within into a reused vector at most 0.8x nanoflann radiusSearch (sorted)",
     r"^Kd\w+Within\w+ velkpp into$", r"^nanoflann (leaf 10|best leaf)$"),
    ("k-d build with inserts at most 0.3x nanoflann's build", r"^Kd\w+Build velkpp$",
     r"^nanoflann leaf 10$"),
    ("k-d interleaved insert and query at most 1.0x nanoflann's dynamic index",
     r"^Kd\w+Steps\w+ velkpp$", r"^nanoflann dynamic$"),
    ("k-d load at most 0.2x inserting and building the tree", r"^Kd\w+Load velkpp$",
     r"^inserts then build$"),
    ("k-d countWithin at most 0.6x within into a reused vector", r"^Kd\w+CountR\d+ velkpp$",
     r"^within into$"),
    ("k-d interleaved insert, erase and query at most 0.7x nanoflann's dynamic index with "
     "removePoint", r"^Kd\w+EraseSteps velkpp$", r"^nanoflann dynamic$"),
]


def load_line(program):
    path = os.path.join(out, program + ".load")
    if not os.path.exists(path):
        return "load not recorded"
    fields = {}
    samples = []
    for line in open(path):
        parts = line.split()
        if parts and parts[0] == "sample":
            samples.append(float(parts[1]))
        elif parts:
            fields[parts[0]] = parts[1:]
    text = []
    if samples:
        text.append("1-minute load average %.1f–%.1f while it ran (%d samples)" %
                    (min(samples), max(samples), len(samples)))
    if "before" in fields and "after" in fields:
        text.append("%s before, %s after" % (fields["before"][0], fields["after"][0]))
    if "nproc" in fields:
        text.append("%s CPUs" % fields["nproc"][0])
    if "cpus" in fields:
        text.append("pinned to CPUs %s" % " ".join(fields["cpus"]))
    if "thread_cpus" in fields and fields["cpus"] != fields["thread_cpus"]:
        text.append("threaded batches on CPUs %s" % " ".join(fields["thread_cpus"]))
    return "; ".join(text)


def table(workload, by_n, run=""):
    sizes = sorted(by_n)
    rows = [(n, columns(by_n[n])) for n in sizes]
    mine_names = sorted({m[0] for _, (mine, _) in rows for m in mine})
    peer_names = []
    for _, (_, peers) in rows:
        for p in peers:
            if p[0] not in peer_names:
                peer_names.append(p[0])
    head = ["n"] + mine_names + peer_names
    head += ["%s / %s" % (m, p) for m in mine_names for p in peer_names]
    steps = "Steps" in workload
    batch = re.match(r"Kd(\w+?)StepsB(\d+)$", workload)
    if steps:
        head.append("velkpp per insert / log2(n)^2")
    if batch and int(batch.group(2)) > 1:
        head += ["velkpp one query per insert (B = 1)",
                 "velkpp all inserts then queries: build per point + query / %s" % batch.group(2),
                 "velkpp / B = 1", "velkpp / all inserts first"]
    lines = ["| " + " | ".join(head) + " |", "|" + "---|" * len(head)]
    for n, (mine, peers) in rows:
        mine_d, peer_d = {m[0]: m for m in mine}, {p[0]: p for p in peers}
        cells = ["%d" % n]
        cells += [cell(mine_d[m][1]) if m in mine_d else "-" for m in mine_names]
        for p in peer_names:
            if p not in peer_d:
                cells.append("-")
            elif peer_d[p][2] is not None:
                cells.append("%s, leaf %d" % (cell(peer_d[p][1]), peer_d[p][2]))
            else:
                cells.append(cell(peer_d[p][1]))
        for m in mine_names:
            for p in peer_names:
                if m in mine_d and p in peer_d:
                    r = ratio(mine_d[m][1], peer_d[p][1])
                    cells.append("%.2f" % r)
                    if not p.startswith("scipy"):
                        note_goal(workload, n, m, p, r, run)
                else:
                    cells.append("-")
        if steps:
            cells.append(fmt(statistics.median(mine_d["velkpp"][1]) / math.log2(n) ** 2)
                         if "velkpp" in mine_d else "-")
        if batch and int(batch.group(2)) > 1:
            cells += extremes(reruns if run else runs, batch.group(1), int(batch.group(2)), n,
                              mine_d["velkpp"][1] if "velkpp" in mine_d else None)
        lines.append("| " + " | ".join(cells) + " |")
    return lines


def median_of(source, workload, n, impl):
    ts = source.get(workload, {}).get(n, {}).get(impl)
    return statistics.median(ts) if ts else None


def extremes(source, shape, batch, n, mine):
    """What the two extremes suggest for B inserts per query, per insert: one query after
    every insert, and every insert first (build per point plus a query's share)."""
    one = median_of(source, "Kd%sStepsB1" % shape, n, "velkpp")
    build = median_of(source, "Kd%sBuild" % shape, n, "velkpp")
    query = median_of(source, "Kd%sK1" % shape, n, "velkpp_query")
    static = build + query / batch if build is not None and query is not None else None
    cells = [fmt(x) if x is not None else "-" for x in (one, static)]
    return cells + ["%.2f" % (statistics.median(mine) / x) if mine and x is not None else "-"
                    for x in (one, static)]


def batch_table(by_n):
    """Threads against one thread: velkpp's batch, and scipy's workers beside it."""
    lines = []
    for n in sorted(by_n):
        row = by_n[n]
        lines += ["n = %d points, 1e5 queries, k = 10." % n, "",
                  "| threads T | velkpp | velkpp speedup (goal: at least 0.8 T) | scipy workers=T"
                  " | scipy speedup |", "|---|---|---|---|---|"]
        threads = sorted({int(i.rsplit("_T", 1)[1]) for i in row if "_T" in i})
        for t in threads:
            mine, theirs = row.get("velkpp_T%d" % t), row.get("scipy_T%d" % t)
            one_m, one_s = row.get("velkpp_T1"), row.get("scipy_T1")
            lines.append("| %d | %s | %s | %s | %s |" % (
                t, cell(mine) if mine else "-",
                "%.2f (goal %.1f)" % (ratio(one_m, mine), 0.8 * t) if mine and one_m else "-",
                cell(theirs) if theirs else "-",
                "%.2f" % ratio(one_s, theirs) if theirs and one_s else "-"))
        lines.append("")
    return lines


lines = ["# Benchmarks", "",
         "Written by `bench/run` from the raw results in `docs/results/`. Each benchmark ran",
         "at least 5 repetitions, all benchmarks of one program interleaved at random in one",
         "run. A cell is the median over the repetitions with the range (min–max) in",
         "brackets; a ratio is velkpp's median over the peer's, so below 1 means velkpp is",
         "faster. No figure is the best of several runs. A program during whose run the",
         "1-minute load average went above 2 ran a second time, and each of its tables is",
         "followed by the second run's.", "",
         "To rerun one row, build the `bench` preset and run its program directly, pinned to a",
         "CPU no other work shares: `taskset -c 5 build/bench/bench/KD_TreeBench",
         "--benchmark_filter='BM_KdUniform3K1_.*/100000$' --benchmark_repetitions=5",
         "--benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true`",
         "(the filter names the workload, all its implementations and the size). It prints the",
         "medians and leaves `docs/results/` as it is.", "",
         "- CPU: %s (%s logical CPUs)" % (cpu_model(), os.cpu_count()),
         "- Build: the `bench` preset (Release)", ""]
for program in sorted(programs):
    lines.append("- `%s`: run %s; %s" % (program, programs[program].get("date", "at an unknown time"),
                                        load_line(program)))
lines.append("")

kd_order = ["Build", "Load", "K1", "K10", "K100", "NearestWithinK10", "WithinR10", "WithinR100",
            "CountR100", "BoxR100", "StepsB1", "StepsB10", "StepsB100", "StepsB1000", "EraseSteps"]


def sort_key(w):
    if w.startswith("Kd"):
        # The longest suffix that fits: NearestWithinK10 before K10.
        for i, suffix in sorted(enumerate(kd_order), key=lambda s: -len(s[1])):
            if w.endswith(suffix):
                return (1, w[:-len(suffix)], i)
        return (1, w, 99)
    return (0, w, 0)


for workload in sorted((w for w in runs), key=sort_key):
    by_n = runs[workload]
    label = per_item_label(workload)
    lines += ["## %s" % workload, "", "From %s%s." % (
        ", ".join("`%s`" % p for p in sorted(sources[workload])),
        ", " + label if label else ", time per iteration"), ""]
    lines += batch_table(by_n) if workload == "KdBatch" else table(workload, by_n) + [""]
    if workload in reruns:
        lines += ["The second run (the load average went above the limit during the first):", ""]
        lines += (batch_table(reruns[workload]) if workload == "KdBatch" else
                  table(workload, reruns[workload], " (second run)") + [""])

if goals:
    lines += ["## Goals: the worst ratio measured", "",
              "The largest ratio velkpp / peer among the rows each goal covers (scipy aside).", "",
              "| goal | worst ratio | where | rows |", "|---|---|---|---|"]
    for name, _, _ in GOALS:
        if name in goals:
            r, w, n, m, p = max(goals[name])
            over = sum(1 for g in goals[name] if g[0] > float(re.search(r"([\d.]+)x", name).group(1)))
            lines.append("| %s | %.2f | %s, n = %d, %s / %s | %d of %d above the goal |" %
                         (name, r, w, n, m, p, over, len(goals[name])))
    batch = runs.get("KdBatch", {})
    for n, row in sorted(batch.items()):
        if "velkpp_T1" not in row:
            continue
        # As a ratio: 0.8 T over the speedup on T threads, at most 1.0 when the goal is met.
        shortfalls = [(0.8 * t / ratio(row["velkpp_T1"], row["velkpp_T%d" % t]), t)
                      for t in (2, 4, 8) if "velkpp_T%d" % t in row]
        if shortfalls:
            r, t = max(shortfalls)
            lines.append("| k-d batch on T threads at least 0.8 T times faster than on one, as "
                         "0.8 T / speedup (at most 1.0x) | %.2f | KdBatch, n = %d, T = %d | "
                         "%d of %d above the goal |" % (r, n, t, sum(1 for x in shortfalls
                                                                    if x[0] > 1.0),
                                                        len(shortfalls)))
    lines.append("")

for extra, title in (("kd_memory", "K-d tree memory (peak RSS)"),
                     ("nearest_awk", "examples/nearest against an awk pass")):
    path = os.path.join(out, extra + ".md")
    if os.path.exists(path):
        lines += ["## %s" % title, "", open(path).read().strip(), ""]
        if os.path.exists(os.path.join(out, extra + ".load")):
            lines += ["The machine while it ran: %s." % load_line(extra), ""]

# The k-d plot: time per query against n, one panel per shape and k, velkpp and its peers.
panels = []
for workload in sorted(runs, key=sort_key):
    m = re.match(r"Kd(\w+?)(K\d+)$", workload)
    if m:
        panels.append((workload, "%s, k = %s" % (m.group(1), m.group(2)[1:])))
if panels:
    series_of = {}
    blocks = []
    for workload, title in panels:
        by_n = runs[workload]
        series = {}
        for n in sorted(by_n):
            mine, peers = columns(by_n[n])
            for name, ts, _ in mine + peers:
                series.setdefault(name, []).append((n, statistics.median(ts) / 1e3))
        series_of[workload] = series
    script = ["set terminal pngcairo enhanced size 1800,1500 font ',10'", "set output '%s'" %
              os.path.join(docs, "kd_tree.png"), "set logscale xy", "set key left top",
              "set grid", "set xrange [7000:6e6]", "set format x '10^{%L}'",
              "set xlabel 'n (points)'", "set ylabel 'time per query (us)'"]
    # velkpp solid, peers dashed; the same implementation in the same colour everywhere.
    styles = {"velkpp query": "lw 2 lc rgb '#d62728'", "velkpp range": "lw 2 lc rgb '#ff7f0e'",
              "velkpp nearest": "lw 2 lc rgb '#8c564b'",
              "velkpp nearest into": "lw 2 dt 4 lc rgb '#8c564b'",
              "nanoflann leaf 10": "dt 2 lc rgb '#1f77b4'",
              "nanoflann best leaf": "dt 2 lc rgb '#17becf'", "scipy": "dt 3 lc rgb '#2ca02c'"}
    for i, (workload, _) in enumerate(panels):
        for j, (name, points) in enumerate(sorted(series_of[workload].items())):
            script.append("$d%d_%d << EOD" % (i, j))
            script += ["%d %g" % p for p in points]
            script.append("EOD")
    cols = 3
    script.append("set multiplot layout %d,%d" % ((len(panels) + cols - 1) // cols, cols))
    for i, (workload, title) in enumerate(panels):
        plots = ["$d%d_%d using 1:2 with linespoints %s title '%s'" % (
                     i, j, styles.get(name, ""), name)
                 for j, name in enumerate(sorted(series_of[workload]))]
        script += ["set title '%s'" % title, "plot " + ", ".join(plots)]
    script.append("unset multiplot")
    subprocess.run(["gnuplot"], input="\n".join(script), text=True, check=True)
    lines += ["## K-d tree plot", "",
              "Time per query against n for every shape and k: velkpp's `query` and",
              "`rangeQuery` (and `nearest`, returned and into a reused vector), nanoflann at leaf size 10 and at its best leaf size,",
              "and scipy's cKDTree where measured.", "", "![k-d tree time per query](kd_tree.png)",
              ""]

open(os.path.join(docs, "benchmarks.md"), "w").write("\n".join(lines))
print("wrote %s" % os.path.join(docs, "benchmarks.md"))
