#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""scipy's cKDTree over the shapes of KD_TreeBench, as a second anchor beside nanoflann.

Usage: kd_scipy.py time OUT.json   build, query (k = 1, 10, 100), query_ball_point (radii
                                   giving about 10 and 100 neighbours, sorted) and
                                   query(workers=T); and beside velkpp's load, countWithin,
                                   nearestWithin and inBox: a pickled tree unpickled,
                                   query_ball_point(return_length=True), query(k=10,
                                   distance_upper_bound=r) and query_ball_point(p=inf) over
                                   the cube of about 100 points; 5 repetitions interleaved at random,
                                   written in Google Benchmark's JSON form, one entry per
                                   repetition, named BM_<Workload>_scipy/<n>.
       kd_scipy.py memory          peak RSS of a cKDTree over 1e6 uniform 3-D points beyond
                                   the points themselves: one markdown row for kd_memory.md.
The shapes are drawn as bench/KdCloud.h draws them (same distributions, numpy's generator).
VELKPP_BENCH_THREAD_CPUS (e.g. "7-14") gives the query(workers=T) runs their CPUs.
"""
import datetime, json, math, os, pickle, random, resource, subprocess, sys, time

import numpy as np
from scipy.spatial import cKDTree

SIZES = [10000, 100000, 1000000, 4000000]
NEW_SIZES = [100000, 1000000]  # the sizes of the load, count, capped and box workloads
QUERIES = 1000     # query points per call
QUERY_POOL = 100000  # distinct query points, taken QUERIES at a time as in KD_TreeBench
MIN_TIME = 0.05
REPETITIONS = 5


def cloud(shape, dim, n, seed, count=None):
    """count points of shape over a cloud of n: seed 0 the cloud itself, others queries."""
    count = n if count is None else count
    rng = np.random.default_rng(seed)
    if shape == "Blobs":
        centres = np.random.default_rng(12345).random((100, dim))
        return centres[rng.integers(0, 100, count)] + rng.normal(0.0, 0.01, (count, dim))
    if shape == "Grid":
        side = int(np.ceil(np.sqrt(n)))
        if seed == 0:
            i = np.arange(n)
            return np.stack([i % side, i // side % side], axis=1).astype(np.float64)
        return 0.5 * rng.integers(0, 2 * side, (count, dim)).astype(np.float64)
    points = rng.random((count, dim))
    if shape == "Sorted" and seed == 0:
        points = points[np.argsort(points[:, 0], kind="stable")]
    return points


SHAPES = [("Uniform3", "Uniform", 3, True), ("Blobs3", "Blobs", 3, True),
          ("Grid2", "Grid", 2, False), ("Uniform8", "Uniform", 8, False),
          ("Sorted3", "Sorted", 3, False)]


def timed(f, items):
    """Seconds per item of f, run until MIN_TIME has passed."""
    calls, start = 0, time.perf_counter()
    while True:
        f()
        calls += 1
        elapsed = time.perf_counter() - start
        if elapsed >= MIN_TIME:
            return elapsed / (calls * items), calls


class Case:
    """One shape at one size: points, queries, the tree, radii for ~10 and ~100 neighbours."""
    cache = {}

    def __init__(self, shape, dim, n):
        self.points = cloud(shape, dim, n, 0)
        self.pool = cloud(shape, dim, n, 7, QUERY_POOL)
        self.start = 0
        self.tree = cKDTree(self.points)
        self.radius = {}
        for m in (10, 100):
            d, _ = self.tree.query(self.pool[:QUERIES], m)
            self.radius[m] = float(np.median(d[:, -1]))

    def queries(self):
        """The next QUERIES query points of the pool."""
        start = self.start
        self.start = (start + QUERIES) % QUERY_POOL
        return self.pool[start:start + QUERIES]

    @classmethod
    def get(cls, shape, dim, n):
        if (shape, dim, n) not in cls.cache:
            cls.cache[(shape, dim, n)] = Case(shape, dim, n)
        return cls.cache[(shape, dim, n)]


def thread_cpus():
    text = os.environ.get("VELKPP_BENCH_THREAD_CPUS", "")
    cpus = set()
    for part in filter(None, text.split(",")):
        lo, _, hi = part.partition("-")
        cpus.update(range(int(lo), int(hi or lo) + 1))
    return cpus


def jobs():
    """(name, n, items, function) for every measurement."""
    out = []
    for name, shape, dim, neighbours in SHAPES:
        for n in SIZES:
            def case(shape=shape, dim=dim, n=n):
                return Case.get(shape, dim, n)
            out.append(("BM_Kd%sBuild_scipy/%d" % (name, n), n,
                        lambda case=case: cKDTree(case().points)))
            for k in (1, 10, 100):
                out.append(("BM_Kd%sK%d_scipy/%d" % (name, k, n), QUERIES,
                            lambda case=case, k=k: case().tree.query(case().queries(), k)))
            if neighbours:
                for m in (10, 100):
                    out.append(("BM_Kd%sWithinR%d_scipy/%d" % (name, m, n), QUERIES,
                                lambda case=case, m=m: case().tree.query_ball_point(
                                    case().queries(), case().radius[m], return_sorted=True)))
            if neighbours and n in NEW_SIZES:
                out += new_jobs(name, n, case)
    batch = cloud("Uniform", 3, 1000000, 9, 100000)
    for t in (1, 2, 4, 8):
        out.append(("BM_KdBatch_scipy_T%d/1000000" % t, len(batch),
                    lambda t=t: Case.get("Uniform", 3, 1000000).tree.query(batch, 10, workers=t)))
    return out


def new_jobs(name, n, case):
    """The peers of load, countWithin, nearestWithin and inBox, as KD_TreeBench names them."""
    # The cube of about 100 points: the volume of the ball of about 100 neighbours.
    half = lambda: case().radius[100] * (math.pi / 6) ** (1.0 / 3)
    saved = {}

    def unpickle():
        if "bytes" not in saved:
            saved["bytes"] = pickle.dumps(case().tree)
        return pickle.loads(saved["bytes"])
    return [("BM_Kd%sLoad_scipy/%d" % (name, n), n, unpickle),
            ("BM_Kd%sCountR100_scipy/%d" % (name, n), QUERIES,
             lambda: case().tree.query_ball_point(case().queries(), case().radius[100],
                                                  return_length=True)),
            ("BM_Kd%sNearestWithinK10_scipy/%d" % (name, n), QUERIES,
             lambda: case().tree.query(case().queries(), 10,
                                       distance_upper_bound=case().radius[10])),
            ("BM_Kd%sBoxR100_scipy/%d" % (name, n), QUERIES,
             lambda: case().tree.query_ball_point(case().queries(), half(), p=math.inf,
                                                  return_sorted=True))]


def run_times(path):
    work = jobs()
    for _, shape, dim, _ in SHAPES:  # every tree is built before anything is timed
        for n in SIZES:
            Case.get(shape, dim, n)
    for name, _, f in work:  # and pickled, for the loads
        if "Load_scipy" in name:
            f()
    own = os.sched_getaffinity(0)
    wide = thread_cpus()
    results = []
    for rep in range(REPETITIONS):
        order = list(range(len(work)))
        random.Random(rep).shuffle(order)
        for i in order:
            name, items, f = work[i]
            threaded = "_T" in name and wide
            if threaded:
                os.sched_setaffinity(0, wide)
            per_item, calls = timed(f, items)
            if threaded:
                os.sched_setaffinity(0, own)
            results.append({"name": name, "run_name": name, "run_type": "iteration",
                            "repetitions": REPETITIONS, "repetition_index": rep,
                            "iterations": calls, "real_time": per_item * items * 1e9,
                            "time_unit": "ns", "items_per_second": 1.0 / per_item})
    context = {"date": datetime.datetime.now(datetime.timezone.utc).isoformat(timespec="seconds"),
               "executable": "bench/kd_scipy.py (scipy %s, numpy %s)" % (
                   __import__("scipy").__version__, np.__version__)}
    json.dump({"context": context, "benchmarks": results}, open(path, "w"), indent=1)


def peak_child(what):
    points = np.random.default_rng(1).random((1000000, 3))
    if what == "tree":
        tree = cKDTree(points)
        tree.query([0.5, 0.5, 0.5], 1)
    print(resource.getrusage(resource.RUSAGE_SELF).ru_maxrss * 1024)


def memory():
    peaks = {}
    for what in ("points", "tree"):
        done = subprocess.run([sys.executable, __file__, "memory-child", what],
                              capture_output=True, text=True, check=True)
        peaks[what] = float(done.stdout)
    beyond = (peaks["tree"] - peaks["points"]) / 1e6
    # cKDTree keeps the caller's array (no copy of its own) and an index per point.
    print("| scipy cKDTree, its default leaf size 16 (points plus index; interpreter and numpy in both) "
          "| %.1f | %.1f | %.1f |" % (peaks["tree"] / 1048576.0, beyond, beyond))


if __name__ == "__main__":
    if sys.argv[1:2] == ["time"] and len(sys.argv) == 3:
        run_times(sys.argv[2])
    elif sys.argv[1:2] == ["memory"]:
        memory()
    elif sys.argv[1:2] == ["memory-child"]:
        peak_child(sys.argv[2])
    else:
        sys.exit(__doc__)
