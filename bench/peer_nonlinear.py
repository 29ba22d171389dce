#!/usr/bin/python3
"""The peer of bench_fitcore_nonlinear: scipy.optimize.leastsq and numpy on the
same data, timed the same way.

Builds the data exactly as bench/bench_fitcore_nonlinear.cpp does (the scalar
math functions of the C library, the same order of operations), fits with
MINPACK's lmdif through leastsq with the engine's settings, evaluates the two
models with numpy, and prints one JSON object per case:
{"name": ..., "seconds": time per iteration, "params": [...] for fits}.

    /usr/bin/python3 bench/peer_nonlinear.py [--min-time SECONDS] [--filter TEXT]
"""

import argparse
import json
import math
import time

import numpy as np
from scipy.optimize import leastsq

PARAMS = (1.5, -0.75, 0.3)


def noise(i):
    return ((i * 2654435761) % 1000) / 1000.0 - 0.5


def make_data(model, n):
    span = 2.0 if model == "exponential" else 3.0
    xs = [span * i / (n - 1) for i in range(n)]
    if model == "exponential":
        ys = [1.0 + 2.0 * math.exp(0.5 * x) + 0.01 * noise(i) for i, x in enumerate(xs)]
    else:
        ys = [2.0 * math.sin(x * x) - 0.5 * x + 1.0 + 0.01 * noise(i) for i, x in enumerate(xs)]
    return np.array(xs), np.array(ys)


def model_function(model):
    if model == "exponential":
        return lambda x, a, b, c: a + b * np.exp(c * x)
    return lambda x, a, b, c: a * np.sin(x**2) + b * x + c


def timed(work, min_time):
    """Seconds per call: calls `work` until `min_time` has passed (at least once)."""
    work()  # warm-up, like the first iteration the engine's harness discards
    calls = 0
    start = time.perf_counter()
    while True:
        work()
        calls += 1
        elapsed = time.perf_counter() - start
        if elapsed >= min_time:
            return elapsed / calls


def fit_case(model, n, min_time):
    x, y = make_data(model, n)
    f = model_function(model)

    def residuals(p):
        return f(x, *p) - y

    result = {}

    def work():
        # The engine's settings: default tolerances, cap 10^(names + 1), step from
        # machine precision, initial step bound 100.
        p, _, _, _, ier = leastsq(residuals, (1.0, 1.0, 1.0), full_output=True, ftol=1.49012e-08,
                                  xtol=1.49012e-08, gtol=0.0, maxfev=100000, epsfcn=None, factor=100)
        if ier not in (1, 2, 3, 4):
            raise RuntimeError("leastsq did not converge")
        result["params"] = [float(v) for v in p]

    seconds = timed(work, min_time)
    return {"name": "BM_NonLinearFit/%s/%d" % (model, n), "seconds": seconds, "params": result["params"]}


def eval_case(model, n, min_time):
    x, _ = make_data(model, n)
    f = model_function(model)
    a, b, c = PARAMS
    seconds = timed(lambda: f(x, a, b, c), min_time)
    return {"name": "BM_ModelEvaluation/%s/%d" % (model, n), "seconds": seconds}


CASES = [
    (fit_case, "exponential", 100000),
    (fit_case, "sine", 100000),
    (eval_case, "exponential", 100000),
    (eval_case, "exponential", 1000000),
    (eval_case, "sine", 100000),
    (eval_case, "sine", 1000000),
]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--min-time", type=float, default=0.5, help="seconds of timing per case")
    parser.add_argument("--filter", default="", help="only the cases whose name contains this text")
    args = parser.parse_args()
    # numpy's temporaries come from the C allocator. Once a large block has been
    # freed, glibc keeps blocks up to that size for reuse, as in any longer
    # session; before that, every temporary of a case costs fresh pages.
    block = np.ones(4 * 10**6)
    del block
    for case, model, n in CASES:
        name = "%s/%s/%d" % ("BM_NonLinearFit" if case is fit_case else "BM_ModelEvaluation", model, n)
        if args.filter in name:
            print(json.dumps(case(model, n, args.min_time)), flush=True)


if __name__ == "__main__":
    main()
