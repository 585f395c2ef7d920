#!/usr/bin/env python3
"""Runs our benchmarks and the peer engine's programs on the same work, in turns
(ours, peer, ours, peer, ...), keeps each row's best of the rounds, and prints
one table of ours, the peer's and their ratio.

  compare.py --ours build/bench/cellbreak_bench --project DIR [--rounds 3]

DIR is the peer's project (bench/peers/godot, with GamePlaykyn.tscn written
into it). Our side runs as Google Benchmark JSON (--benchmark_format=json); the
peer's prints "peer CASE N NANOSECONDS UNIT" (bench.gd).
"""
import argparse
import json
import os
import re
import shutil
import subprocess
import sys

# What each row measures: our benchmark, the peer's case and its N, the unit.
ROWS = [
    ("empty frame", "EmptyFrame", "empty_frame", 0, "frame"),
    ("nodes without a frame hook", "FrameWithHooklessComponents/1000", "hookless", 1000, "frame"),
    ("nodes without a frame hook", "FrameWithHooklessComponents/10000", "hookless", 10000, "frame"),
    ("nodes without a frame hook", "FrameWithHooklessComponents/100000", "hookless", 100000, "frame"),
    ("a frame callback per node", "OnFramePerComponent/1000", "on_frame", 1000, "frame"),
    ("a frame callback per node", "OnFramePerComponent/10000", "on_frame", 10000, "frame"),
    ("a frame callback per node", "OnFramePerComponent/100000", "on_frame", 100000, "frame"),
    ("idle timers (due in 1,000 s on)", "FrameWithPendingCalls/100000", "pending_timers", 100000, "frame"),
    ("timers set and fired each frame", "ScheduleAndFireCalls/100000", "firing_timers", 100000, "frame"),
    ("coroutines waiting 10^6 s", "FrameWithWaitingSequences/1000", "waiting_coroutines", 1000, "frame"),
    ("coroutines waiting 10^6 s", "FrameWithWaitingSequences/10000", "waiting_coroutines", 10000, "frame"),
    ("coroutines waiting 10^6 s", "FrameWithWaitingSequences/100000", "waiting_coroutines", 100000, "frame"),
    ("coroutines resumed every frame", "FrameWithTickingSequences/10000", "ticking_coroutines", 10000, "frame"),
    ("ray cast among 100 boxes", "RaycastAmongFewBoxes", "raycast", 100, "ray"),
    ("area overlaps, 100 areas, 100 movers", "VolumeOverlaps/100", "area_overlaps", 100, "frame"),
    ("read GamePlaykyn (no cache)", "ParseFrozenGamePlay", "scene_parse", 0, "load"),
    ("read + build + free GamePlaykyn", "LoadFrozenGamePlay", "scene_load", 0, "load"),
]

PEER_FLAGS = ["--audio-driver", "Dummy", "--fixed-fps", "60", "--disable-render-loop"]
TO_NS = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}


def run_ours(binary):
    names = sorted({row[1] for row in ROWS})
    # A row timed on the wall clock (UseRealTime) carries "/real_time" in its name.
    pattern = "^(" + "|".join(re.escape(n) for n in names) + ")(/real_time)?$"
    out = subprocess.run([binary, "--benchmark_filter=" + pattern, "--benchmark_format=json"],
                         check=True, capture_output=True, text=True).stdout
    found = {}
    for b in json.loads(out)["benchmarks"]:
        if b.get("run_type", "iteration") != "iteration" or b.get("error_occurred"):
            continue
        found[b["name"].removesuffix("/real_time")] = b["real_time"] * TO_NS[b["time_unit"]]
    return found


def run_peer(engine, project, case, n):
    cmd = [engine] + PEER_FLAGS + ["--path", project, "-s", "bench.gd", "--", case, str(n)]
    proc = subprocess.run(cmd, capture_output=True, text=True, env=dict(os.environ, LC_ALL="C.UTF-8"))
    for line in proc.stdout.splitlines():
        parts = line.split()
        if len(parts) == 5 and parts[0] == "peer" and parts[1] == case:
            return float(parts[3])
    sys.stderr.write("peer case %s %d gave no result (exit %d):\n%s\n" %
                     (case, n, proc.returncode, (proc.stdout + proc.stderr)[-2000:]))
    return None


def show(ns):
    if ns is None:
        return "-"
    for unit, scale in (("s", 1e9), ("ms", 1e6), ("µs", 1e3)):
        if ns >= scale:
            return "%.3g %s" % (ns / scale, unit)
    return "%.3g ns" % ns


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--ours", required=True, help="the cellbreak_bench program")
    parser.add_argument("--project", required=True, help="the peer's project directory")
    parser.add_argument("--engine", default="godot3-server", help="the peer's program")
    parser.add_argument("--rounds", type=int, default=3)
    args = parser.parse_args()
    if not shutil.which(args.engine):
        sys.exit("compare.py: no %s (scripts/install-deps.sh --peers installs it)" % args.engine)
    if not os.path.exists(os.path.join(args.project, "GamePlaykyn.tscn")):
        sys.exit("compare.py: %s has no GamePlaykyn.tscn (cellbreak_peer_scene writes it)" % args.project)

    ours, peer = {}, {}
    for r in range(args.rounds):
        print("round %d of %d: ours" % (r + 1, args.rounds), file=sys.stderr, flush=True)
        for name, ns in run_ours(args.ours).items():
            ours[name] = min(ns, ours.get(name, ns))
        print("round %d of %d: peer" % (r + 1, args.rounds), file=sys.stderr, flush=True)
        for _, _, case, n, _ in ROWS:
            ns = run_peer(args.engine, args.project, case, n)
            if ns is not None:
                peer[(case, n)] = min(ns, peer.get((case, n), ns))

    print("| work | N | per | ours | peer | peer / ours |")
    print("|---|---:|---|---:|---:|---:|")
    for label, name, case, n, unit in ROWS:
        a, b = ours.get(name), peer.get((case, n))
        ratio = "%.3g" % (b / a) if a and b else "-"
        print("| %s | %s | %s | %s | %s | %s |" % (label, "{:,}".format(n) if n else "", unit, show(a), show(b), ratio))
    print("\nbest of %d rounds each, run in turns; ours: %s, peer: %s %s" %
          (args.rounds, os.path.basename(args.ours), args.engine, " ".join(PEER_FLAGS)))


if __name__ == "__main__":
    main()
