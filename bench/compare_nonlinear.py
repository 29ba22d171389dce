#!/usr/bin/python3
"""The engine beside scipy and numpy in one run.

Alternates bench_fitcore_nonlinear (the engine) and peer_nonlinear.py (scipy's
leastsq and numpy on the same data) for a number of rounds, so that both see
the same load on the machine, and prints for every case the median time of
each side and the engine/peer ratio: the median of the per-round ratios, with
their range, and the ratio of the two sides' best rounds (the least disturbed
by other work on the machine). It also checks that both fits found the same
parameters.

    /usr/bin/python3 bench/compare_nonlinear.py [--build build-bench] [--rounds 5] [--min-time 0.5]
                                               [--threads N] [--filter TEXT]

The peer runs without the machine's OPENBLAS_* settings; the engine keeps them.
"""

import argparse
import json
import os
import statistics
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
UNITS = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}


def run_engine(binary, min_time, name_filter, threads):
    command = [binary, "--benchmark_format=json", "--benchmark_min_time=%g" % min_time]
    if threads:
        command.append("--threads=%d" % threads)
    if name_filter:
        command.append("--benchmark_filter=" + name_filter)
    report = json.loads(subprocess.run(command, check=True, capture_output=True, text=True).stdout)
    results = {}
    for b in report["benchmarks"]:
        entry = {"seconds": b["real_time"] * UNITS[b["time_unit"]]}
        if "a" in b:
            entry["params"] = [b["a"], b["b"], b["c"]]
        results[b["name"]] = entry
    return results


def run_peer(min_time, name_filter):
    env = {k: v for k, v in os.environ.items() if not k.startswith("OPENBLAS_")}
    command = ["/usr/bin/python3", os.path.join(HERE, "peer_nonlinear.py"), "--min-time", str(min_time)]
    if name_filter:
        command += ["--filter", name_filter]
    out = subprocess.run(command, check=True, capture_output=True, text=True, env=env).stdout
    results = {}
    for line in out.splitlines():
        entry = json.loads(line)
        results[entry.pop("name")] = entry
    return results


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=os.path.join(HERE, "..", "build-bench"), help="Release build folder")
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--min-time", type=float, default=0.5, help="seconds of timing per case and side")
    parser.add_argument("--filter", default="", help="only the cases whose name contains this text")
    parser.add_argument("--threads", type=int, default=0,
                        help="threads of the engine whatever the load (default: as many as are idle)")
    args = parser.parse_args()
    binary = os.path.join(args.build, "bin", "bench_fitcore_nonlinear")

    engine, peer = {}, {}
    load_before = os.getloadavg()[0]
    for round_ in range(args.rounds):
        for name, entry in run_engine(binary, args.min_time, args.filter, args.threads).items():
            engine.setdefault(name, []).append(entry)
        for name, entry in run_peer(args.min_time, args.filter).items():
            peer.setdefault(name, []).append(entry)
        print("round %d of %d done" % (round_ + 1, args.rounds), file=sys.stderr)

    print("load average %.1f before, %.1f after, on %d processors" % (load_before, os.getloadavg()[0],
                                                                     os.cpu_count()))
    print("%-36s %12s %12s %8s %17s %6s" % ("case", "engine ms", "peer ms", "ratio", "range", "best"))
    for name in engine:
        if name not in peer:
            continue
        e = [r["seconds"] for r in engine[name]]
        p = [r["seconds"] for r in peer[name]]
        ratios = [a / b for a, b in zip(e, p)]
        print("%-36s %12.4f %12.4f %8.3f %8.3f..%-8.3f %6.3f" % (
            name, statistics.median(e) * 1e3, statistics.median(p) * 1e3, statistics.median(ratios), min(ratios),
            max(ratios), min(e) / min(p)))
        if "params" in engine[name][-1] and "params" in peer[name][-1]:
            mine, theirs = engine[name][-1]["params"], peer[name][-1]["params"]
            worst = max(abs(a - b) / max(abs(b), 1e-300) for a, b in zip(mine, theirs))
            print("    fitted %s vs %s, largest relative difference %.1e" % (
                ", ".join("%.12g" % v for v in mine), ", ".join("%.12g" % v for v in theirs), worst))


if __name__ == "__main__":
    main()
