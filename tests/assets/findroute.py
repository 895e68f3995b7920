#!/usr/bin/env python3
"""Searches for an input script that flies the whole level.

    findroute.py ZUK DATADIR OUT.txt [--seed N]

Runs the headless game again and again (with --fps 0 a play of the whole
level takes a fraction of a second) and keeps the few best key sequences,
step by step: a beam search over which arrows and whether Alt are held in
each step, Ctrl held throughout. A step's score is the progress of the view
and the energy left a little later. The result is the committed script
tests/assets/winning.txt; remake it with this when the level changes.
"""
import json
import subprocess
import sys
import tempfile
import os

ZUK, DATA, OUT = sys.argv[1], sys.argv[2], sys.argv[3]
SEED = int(sys.argv[sys.argv.index("--seed") + 1]) if "--seed" in sys.argv else 1
WORLDMAXX = 255 * 16 - 17 * 16

PRELUDE = [
    "# The intro ends, the menu opens from the keyboard, PLAY, Start the game.",
    "@450 press esc",
    "@510 press f10",
    "@520 press right",
    "@540 press down",
    "@550 press enter",
]
START = 551  # the tick of the play's first frame, with Ctrl going down
STEP = 12
LOOK = 3

ACTIONS = [(v, h, b) for v in (None, "up", "down") for h in (None, "right") for b in (False, True)]


def script(steps, extra=()):
    lines = list(PRELUDE) + ["@%d down ctrl" % START]
    held = set()
    t = START + 1
    for (v, h, b) in list(steps) + list(extra):
        want = {k for k in (v, h) if k} | ({"alt"} if b else set())
        for k in sorted(held - want):
            lines.append("@%d up %s" % (t, k))
        for k in sorted(want - held):
            lines.append("@%d down %s" % (t, k))
        held = want
        t += STEP
    return lines, t


def run(lines, end):
    with tempfile.TemporaryDirectory() as d:
        sp, tp = os.path.join(d, "s.txt"), os.path.join(d, "t.json")
        open(sp, "w").write("\n".join(lines) + "\n")
        subprocess.run([ZUK, "--headless", "--no-audio", "--no-mouse", "--fps", "0", "--seed", str(SEED),
                        "--data", DATA, "--input", sp, "--trace", tp, "--max-ticks", str(end)],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        frames = [json.loads(l) for l in open(tp) if '"frame"' in l]
    return frames


def score(frames, at):
    # The state `at` ticks into the play, or the last frame if it ended.
    f = [x for x in frames if x["tick"] <= at]
    if not f:
        return -1e9, None
    last = f[-1]
    if last["energy"] < 0:
        return -1e9, last
    # Progress, energy, and a ship that keeps back from the window's right
    # part (where the view speeds up), as a player who wants to see what
    # comes would fly.
    ahead = last["shipx"] - last["viewx"]
    return last["viewx"] + 8 * last["energy"] - 3 * max(0, ahead - 150), last


def main():
    beam = [((), 0)]
    step = 0
    while True:
        cands = []
        for steps, _ in beam:
            for a in ACTIONS:
                seq = steps + (a,)
                lines, t = script(seq, [a] * LOOK)
                frames = run(lines, t)
                s, last = score(frames, t)
                if last is None:
                    continue
                cands.append((s, seq, last))
        cands.sort(key=lambda c: -c[0])
        seen, beam = set(), []
        for s, seq, last in cands:
            key = (last["shipx"], last["shipy"], last["viewx"], last["energy"])
            if key in seen:
                continue
            seen.add(key)
            beam.append((seq, s))
            if len(beam) == 3:
                break
        best = cands[0]
        step += 1
        print("step %d: viewx %d shipy %d energy %d" % (step, best[2]["viewx"], best[2]["shipy"], best[2]["energy"]),
              flush=True)
        if best[2]["viewx"] >= WORLDMAXX:
            break
        if step > 600:
            print("no route found", file=sys.stderr)
            sys.exit(1)
    seq = beam[0][0]
    lines, t = script(seq)
    lines.append("@%d up ctrl" % t)
    lines.append("# The view stands at the world's right end: Esc ends the play, then QUIT.")
    lines.append("@%d press esc" % (t + 30))
    lines.append("@%d press f10" % (t + 100))
    lines.append("@%d press down" % (t + 105))
    lines.append("@%d press enter" % (t + 110))
    header = ["# A flight through the whole level at the default options, found by",
              "# tests/assets/findroute.py (seed %d): Ctrl held, the arrows and Alt as listed." % SEED]
    open(OUT, "w").write("\n".join(header + lines) + "\n")


main()
