#!/usr/bin/python3
"""numpy.polyfit on the data of the polynomial cases of bench_fitcore_fits.

The peer for those cases: run it alternately with bench_fitcore_fits in the same
session and compare the median times per fit. Usage:

    bench/peer_polyfit.py [--repetitions N] [--filter REGEX]

prints, per case, the median and the smallest milliseconds per fit over N timed
fits (default 10, after one untimed fit) and the process's peak resident
memory. With --repetitions 0 each case is fitted once, untimed: the
whole-process peak memory of one fit.
"""

import argparse
import re
import resource
import time

import numpy as np


def noise(n):
    """The benchmarks' deterministic noise in [-0.5, 0.5): (i·2654435761 mod 2^64) mod 1000."""
    i = np.arange(n, dtype=np.uint64)
    return ((i * np.uint64(2654435761)) % np.uint64(1000)).astype(np.float64) / 1000.0 - 0.5


def cubic(n):
    x = -5.0 + 10.0 * np.arange(n, dtype=np.float64) / (n - 1)
    y = ((0.5 * x - 1.0) * x + 2.0) * x - 3.0 + 0.01 * noise(n)
    return x, y, 3


def quintic_from_zero(n):
    x = 10.0 * np.arange(n, dtype=np.float64) / (n - 1)
    y = ((((x + 1.0) * x + 1.0) * x + 1.0) * x + 1.0) * x + 1.0 + 1000.0 * noise(n)
    return x, y, 5


CASES = [
    ("BM_LinearFitCubic/1000000", lambda: cubic(1000000)),
    ("BM_LinearFitQuinticFromZero/1000000", lambda: quintic_from_zero(1000000)),
]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--repetitions", type=int, default=10)
    parser.add_argument("--filter", default=".")
    args = parser.parse_args()
    for name, make in CASES:
        if not re.search(args.filter, name):
            continue
        x, y, degree = make()
        np.polyfit(x, y, degree)
        times = []
        for _ in range(args.repetitions):
            start = time.perf_counter()
            np.polyfit(x, y, degree)
            times.append((time.perf_counter() - start) * 1000.0)
        peak_mib = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss / 1024.0
        if times:
            times.sort()
            print(f"{name} median {times[len(times) // 2]:.1f} ms min {times[0]:.1f} ms peak {peak_mib:.0f} MiB")
        else:
            print(f"{name} peak {peak_mib:.0f} MiB")


if __name__ == "__main__":
    main()
