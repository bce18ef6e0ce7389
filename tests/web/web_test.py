#!/usr/bin/env python3
"""The web build played in a real browser: headless Chromium on a phone-sized touch screen.

    web_test.py SITE_DIR [--shots DIR]

Serves SITE_DIR (index.html, wrestle.js, wrestle.wasm) on 127.0.0.1 and checks, as a player on a
phone would see it, that
  - the page loads and draws the match, and the canvas is not blank;
  - two fingers at once play it: one holds the joystick to walk at the opponent while the other
    taps the punch button, and the opponent's health bar goes down;
  - a reload keeps the saved game, and a saved game that cannot be read starts a fresh one with
    one console line and is kept aside.
With --shots it also writes the browser's screenshots of the match in portrait and landscape.
Prints the download size, the time to the first frame and the frame times. Exits 77 (skipped)
only when Chromium cannot start.
"""
import argparse
import gzip
import json
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser import Browser, CannotStart, Site, png_pixels  # noqa: E402

LANDSCAPE = (844, 390)  # a phone held sideways, CSS pixels
PORTRAIT = (390, 844)
failures = []


def check(ok, what):
    print(("ok   " if ok else "FAIL ") + what, flush=True)
    if not ok:
        failures.append(what)
    return ok


def query(b, what):
    text = b.evaluate(f"Module.ccall('wrestle_query', 'string', ['string'], [{json.dumps(what)}])")
    return json.loads(text)


def start_match(b, site, size, seed=3):
    b.phone(*size)
    b.open(site.url(f"index.html?quick-fight=1&seed={seed}"))
    return b.wait_for("window.wrestleFirstFrameMs", timeout=90)


def canvas_variety(png, size):
    """How many distinct colours (in 4-bit steps) a grid of points across the page shows."""
    width, height, rows = png_pixels(png)
    seen = set()
    for gy in range(1, 40):
        for gx in range(1, 40):
            r, g, bl = rows[gy * height // 40][gx * width // 40]
            seen.add((r >> 4, g >> 4, bl >> 4))
    return len(seen)


def play_with_two_fingers(b):
    """From the round's start: finger 1 holds the joystick pushed towards the opponent, finger 2
    taps the punch button in bursts, both down at once. Returns the opponent's health fill before
    and after (None when the bar is not there)."""
    bar = query(b, "object enemyHealth")
    before = bar and bar.get("fill")
    rest = query(b, "point 190 170")
    pushed = query(b, "point 280 170")
    punch = query(b, "object PunchButton")
    if not check(bool(punch and "page" in punch), "the punch button is on the page"):
        return before, None
    px, py = punch["page"]
    b.touch("touchStart", [(1, *rest)])
    b.pump(0.05)
    b.touch("touchMove", [(1, *pushed)])
    b.pump(0.9)  # walk in
    end = time.time() + 45
    after = before
    while time.time() < end:
        # The joystick stays held while the punch is pressed and released.
        b.touch("touchStart", [(1, *pushed), (2, px, py)])
        b.pump(0.6)
        b.touch("touchEnd", [(1, *pushed)])
        b.pump(0.25)
        bar = query(b, "object enemyHealth")
        after = bar and bar.get("fill")
        if before is not None and after is not None and after < before - 0.02:
            break
    b.touch("touchEnd", [])
    return before, after


def download_size(site_dir):
    sizes = {}
    for name in ("wrestle.wasm", "wrestle.js", "index.html"):
        with open(os.path.join(site_dir, name), "rb") as f:
            data = f.read()
        sizes[name] = (len(data), len(gzip.compress(data, 9)))
    return sizes


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("site")
    parser.add_argument("--shots", help="write web-landscape.png and web-portrait.png here")
    args = parser.parse_args()
    if not os.path.exists(os.path.join(args.site, "wrestle.wasm")):
        print(f"web_test: no wrestle.wasm in {args.site} (scripts/web-build makes it)")
        return 1
    site = Site(args.site)
    try:
        b = Browser()
    except CannotStart as e:
        print(f"web_test: skipped: {e}")
        site.close()
        return 77
    try:
        first = start_match(b, site, LANDSCAPE)
        loaded = time.time()
        if not check(first is not None, "the page draws its first frame"):
            print("\n".join(b.console[-20:]))
            return 1
        stats = query(b, "stats")
        check(query(b, "scene") == "GamePlay", "the match is the scene playing")
        b.pump(1.0)
        check(canvas_variety(b.screenshot(), LANDSCAPE) > 40, "the canvas is not blank (the ring, the crowd, the HUD)")
        check(not any("rror" in line for line in b.console), "no error in the console while loading")

        # The round starts 5 s into the match.
        b.pump(max(0.0, 5.6 - (time.time() - loaded)))
        before, after = play_with_two_fingers(b)
        check(before is not None and after is not None and after < before - 0.02,
              f"the opponent's health bar went down under two fingers ({before} -> {after})")
        if args.shots:
            with open(os.path.join(args.shots, "web-landscape.png"), "wb") as f:
                f.write(b.screenshot())
        frames = query(b, "stats")

        saved = query(b, "prefs")
        check(len(saved) > 0, f"the match saved keys: {sorted(saved)}")
        b.reload()
        check(b.wait_for("window.wrestleFirstFrameMs", timeout=90) is not None, "the reloaded page draws")
        again = query(b, "prefs")
        check(all(again.get(k) == v for k, v in saved.items()), f"a reload keeps the saved game ({again})")

        # A saved game that is not one of ours: one console line, kept aside, a fresh start.
        b.evaluate("localStorage.setItem('wrestle.prefs', '{\"format\": \"wrestle-prefs\", \"values\": [1, 2')")
        b.console.clear()
        b.reload()
        check(b.wait_for("window.wrestleFirstFrameMs", timeout=90) is not None, "a broken saved game still plays")
        b.pump(0.5)
        said = [line for line in b.console if "cannot be read" in line]
        check(len(said) == 1, f"one console line says the saved game could not be read: {said}")
        kept = b.evaluate("Object.keys(localStorage).filter(k => k.startsWith('wrestle.prefs.broken-'))")
        check(len(kept) == 1, f"the broken saved game is kept aside: {kept}")
        stored = b.evaluate("localStorage.getItem('wrestle.prefs')")
        check(stored is not None and json.loads(stored).get("format") == "wrestle-prefs",
              "play goes on with a fresh saved game in its place")

        if args.shots:
            start_match(b, site, PORTRAIT)
            b.pump(6.5)
            with open(os.path.join(args.shots, "web-portrait.png"), "wb") as f:
                f.write(b.screenshot())

        sizes = download_size(args.site)
        total = sum(z for _, z in sizes.values())
        print("download: " + ", ".join(f"{n} {raw / 1024:.0f} KiB ({z / 1024:.0f} KiB gzip)" for n, (raw, z) in sizes.items())
              + f"; {total / 1024:.0f} KiB compressed in all")
        print(f"first frame: {stats['firstFrameMs']:.0f} ms after the program started, "
              f"{first:.0f} ms after the page started loading")
        work, interval = frames["workMs"], frames["intervalMs"]
        if work["count"]:
            print(f"frame times over the last {work['count']} frames at {LANDSCAPE[0]}x{LANDSCAPE[1]} CSS px (x2): "
                  f"work mean {work['mean']:.1f} ms, median {work['median']:.1f}, 95th {work['p95']:.1f}, "
                  f"max {work['max']:.1f}; frame to frame mean {interval['mean']:.1f} ms, 95th {interval['p95']:.1f}")
    finally:
        b.close()
        site.close()
    if failures:
        print(f"web_test: {len(failures)} checks failed")
        return 1
    print("web_test: all checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
