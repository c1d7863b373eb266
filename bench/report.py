#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Turns the JSON files of bench/run into docs/benchmarks.md (and docs/kd_tree.png).

Usage: report.py RESULTS_DIR DOCS_DIR. Benchmarks are named BM_<Workload>_<impl>/<n>;
the medians of their repetitions are tabled per workload and n, with velkpp's median
over each peer's.
"""
import glob, json, os, re, subprocess, sys

out, docs = sys.argv[1], sys.argv[2]
scale = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}

def cpu_model():
    try:
        for line in open("/proc/cpuinfo"):
            if line.startswith("model name"):
                return line.split(":", 1)[1].strip()
    except OSError:
        pass
    return "unknown"

# medians[workload][size][impl] = (ns per iteration, ns per item or None)
medians = {}
context = None
for path in sorted(glob.glob(os.path.join(out, "*.json"))):
    data = json.load(open(path))
    context = context or data.get("context", {})
    for b in data["benchmarks"]:
        if b.get("aggregate_name") != "median":
            continue
        m = re.match(r"BM_([A-Za-z0-9]+)_(\w+)/(\d+)(/.*)?$", b["run_name"])
        if not m:
            continue
        workload, impl, size = m.group(1), m.group(2), int(m.group(3))
        t = b["real_time"] * scale[b.get("time_unit", "ns")]
        per_item = 1e9 / b["items_per_second"] if b.get("items_per_second") else None
        medians.setdefault(workload, {}).setdefault(size, {})[impl] = (t, per_item)

def fmt(ns):
    if ns >= 1e9:
        return "%.3f s" % (ns / 1e9)
    if ns >= 1e6:
        return "%.3f ms" % (ns / 1e6)
    if ns >= 1e3:
        return "%.2f us" % (ns / 1e3)
    return "%.1f ns" % ns

lines = ["# Benchmarks", "",
         "Written by `bench/run`. Medians of 5 repetitions (wall time per iteration), all",
         "benchmarks of one program interleaved at random in one run; a ratio is velkpp's",
         "median over the peer's, so below 1 means velkpp is faster.", "",
         "- CPU: %s (%s logical CPUs)" % (cpu_model(), os.cpu_count()),
         "- Date: %s" % (context or {}).get("date", "unknown"),
         "- Build: the `bench` preset (Release)", ""]
for workload in sorted(medians):
    sizes = sorted(medians[workload])
    peers = sorted({i for s in sizes for i in medians[workload][s]} - {"velkpp"})
    lines += ["## %s" % workload, ""]
    head = ["n", "velkpp"] + peers + ["velkpp / %s" % p for p in peers]
    lines += ["| " + " | ".join(head) + " |", "|" + "---|" * len(head)]
    for s in sizes:
        row = medians[workload][s]
        cells = [str(s), fmt(row["velkpp"][0]) if "velkpp" in row else "-"]
        cells += [fmt(row[p][0]) if p in row else "-" for p in peers]
        for p in peers:
            if "velkpp" in row and p in row and row[p][0] > 0:
                cells.append("%.2f" % (row["velkpp"][0] / row[p][0]))
            else:
                cells.append("-")
        lines.append("| " + " | ".join(cells) + " |")
    lines.append("")

mem = os.path.join(out, "kd_memory.md")
if os.path.exists(mem):
    lines += ["## K-d tree memory (peak RSS)", "", open(mem).read().strip(), ""]

# The k-d tree plot: build time and time per query against n, one line per implementation.
kd = {w: medians[w] for w in ("KdBuild", "KdQuery1", "KdQuery10") if w in medians}
if kd:
    series = []
    for w, by_size in kd.items():
        impls = sorted({i for s in by_size for i in by_size[s]})
        for impl in impls:
            path = os.path.join(out, "kd_%s_%s.dat" % (w, impl))
            with open(path, "w") as f:
                for s in sorted(by_size):
                    if impl in by_size[s]:
                        t, per_item = by_size[s][impl]
                        # Queries: per query when the benchmark counts items.
                        v = per_item if (w != "KdBuild" and per_item) else t
                        f.write("%d %g\n" % (s, v / 1e3))
            series.append((w, impl, path))
    png = os.path.join(docs, "kd_tree.png")
    script = ["set terminal pngcairo size 1200,500" if subprocess.run(
                  ["gnuplot", "-e", "set terminal pngcairo"], capture_output=True).returncode == 0
              else "set terminal png size 1200,500",
              "set output '%s'" % png, "set logscale xy", "set key left top",
              "set grid", "set xlabel 'n (points)'", "set multiplot layout 1,2"]
    for title, ws in (("build time (us)", ["KdBuild"]),
                      ("time per query (us)", ["KdQuery1", "KdQuery10"])):
        plots = ["'%s' using 1:2 with linespoints title '%s %s'" % (p, w, i)
                 for (w, i, p) in series if w in ws]
        if plots:
            script += ["set title '%s'" % title, "set ylabel '%s'" % title,
                       "plot " + ", ".join(plots)]
    script.append("unset multiplot")
    subprocess.run(["gnuplot"], input="\n".join(script), text=True, check=True)
    lines += ["## K-d tree plot", "", "![k-d tree build and query time](kd_tree.png)", ""]

open(os.path.join(docs, "benchmarks.md"), "w").write("\n".join(lines))
print("wrote %s" % os.path.join(docs, "benchmarks.md"))
