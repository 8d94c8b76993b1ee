#!/usr/bin/env python3
"""Compares the browser's run with the desktop's run of the same seed and input.

    check-run.py CONSOLE DESKTOP_TRACE SCREENSHOT FRAMES

CONSOLE is the page's console (web/drive.js), whose flight-recorder lines are the JSON ones;
DESKTOP_TRACE is the desktop build's --trace file. Fails, saying what differs, unless: the page
ended normally with FRAMES frame lines and no content failure; the random draws and the track
segments' clones and removals are the same, in the same frames; every position agrees within
1e-3; and the screenshot is not flat.
"""
import json
import struct
import sys
import zlib

TOLERANCE = 1e-3
SEGMENT = "Platform"


def trace_lines(path):
    out = []
    with open(path, encoding="utf-8", errors="replace") as f:
        for line in f:
            line = line.strip()
            if line.startswith('{"f":'):
                out.append(json.loads(line))
    return out


def draws(lines):
    return [(e["f"], e["kind"], e["lo"], e["hi"], e["value"]) for e in lines if e["ev"] == "random"]


def clones(lines, template=None):
    """Clones and removals (of one template, or all): (frame, event, id, template), and the
    clone positions."""
    events, positions = [], []
    for e in lines:
        # The desktop ends its scene at exit and says so for every object still there; the page
        # keeps showing its last frame, so its scene never ends.
        if e["ev"] == "destroyed" and "with_scene" in e:
            continue
        if e["ev"] in ("clone", "destroyed") and template in (None, e.get("template")):
            events.append((e["f"], e["ev"], e["id"], e.get("template")))
            if e["ev"] == "clone":
                positions.append(e["position"])
    return events, positions


def first_difference(a, b):
    n = next((i for i, (x, y) in enumerate(zip(a, b)) if x != y), min(len(a), len(b)))
    return n, (a[n] if n < len(a) else "none"), (b[n] if n < len(b) else "none")


def watched_positions(lines):
    """Per frame line: [(class, id, pos), ...] of the watched behaviours' objects."""
    out = []
    for e in lines:
        if e["ev"] != "frame":
            continue
        row = []
        for cls, objs in sorted(e.get("watch", {}).items()):
            row.extend((cls, o["id"], o["pos"]) for o in objs)
        out.append((e["f"], row))
    return out


def png_spread(path):
    """How many distinct colours a PNG has (8-bit RGB or RGBA, no interlace), at most 1000."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG")
    pos, idat, width = 8, b"", 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            if depth != 8 or colour not in (2, 6):
                raise ValueError("unexpected PNG format")
            channels = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = width * channels
    colours = set()
    prev = bytearray(stride)
    for y in range(height):
        filt = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = prev[i]
            c = prev[i - channels] if i >= channels else 0
            if filt == 1:
                line[i] = (line[i] + a) & 255
            elif filt == 2:
                line[i] = (line[i] + b) & 255
            elif filt == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif filt == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        if y % 8 == 0:
            for x in range(0, width, 8):
                colours.add(bytes(line[x * channels:x * channels + 3]))
        prev = line
        if len(colours) >= 1000:
            break
    return len(colours)


def close(a, b):
    return len(a) == len(b) and all(abs(x - y) <= TOLERANCE for x, y in zip(a, b))


def main():
    console, desktop, shot, frames = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
    faults = []
    with open(console, encoding="utf-8", errors="replace") as f:
        text = f.read()
    if "volley-run: ended with status 0" not in text:
        faults.append("the page did not end with status 0")
    web, ref = trace_lines(console), trace_lines(desktop)
    web_frames = sum(1 for e in web if e["ev"] == "frame")
    if web_frames != frames:
        faults.append(f"{web_frames} frame lines in the page's trace, expected {frames}")
    failures = [e for e in web if e["ev"] == "content_failure"]
    if failures:
        faults.append(f"content failure in the page: {failures[0].get('text')}")

    wd, rd = draws(web), draws(ref)
    if not rd:
        faults.append("the desktop trace has no random draws")
    if wd != rd:
        n = next((i for i, (a, b) in enumerate(zip(wd, rd)) if a != b), min(len(wd), len(rd)))
        faults.append(f"random draws differ at draw {n} of {len(rd)}: page "
                      f"{wd[n] if n < len(wd) else 'none'}, desktop {rd[n] if n < len(rd) else 'none'}")

    (we, _), (re_, _) = clones(web, SEGMENT), clones(ref, SEGMENT)
    if not re_:
        faults.append("the desktop trace has no track segments")
    if we != re_:
        faults.append("segment recycling differs at event %d: page %s, desktop %s" %
                      first_difference(we, re_))
    # Everything else the run cloned and removed (pickups, volleys, effects) too.
    (wa, wp), (ra, rp) = clones(web), clones(ref)
    if wa != ra:
        faults.append("clones and removals differ at event %d: page %s, desktop %s" %
                      first_difference(wa, ra))
    elif not all(close(a, b) for a, b in zip(wp, rp)):
        faults.append("clone positions differ by more than 1e-3")

    wpos, rpos = watched_positions(web), watched_positions(ref)
    if len(wpos) != len(rpos):
        faults.append(f"{len(wpos)} frame lines in the page, {len(rpos)} on the desktop")
    worst = 0.0
    for (wf, wrow), (rf, rrow) in zip(wpos, rpos):
        same = wf == rf and [(c, i) for c, i, _ in wrow] == [(c, i) for c, i, _ in rrow]
        if not same:
            faults.append(f"frame {rf}: the watched objects differ")
            break
        for (_, oid, a), (_, _, b) in zip(wrow, rrow):
            worst = max(worst, max(abs(x - y) for x, y in zip(a, b)))
            if not close(a, b):
                faults.append(f"frame {rf}: object {oid} at {a} in the page, {b} on the desktop")
                break
        else:
            continue
        break
    if not any(row for _, row in rpos):
        faults.append("the desktop trace watches no object")

    try:
        spread = png_spread(shot)
        if spread < 50:
            faults.append(f"the end screenshot is flat ({spread} colours)")
    except (OSError, ValueError, zlib.error) as e:
        faults.append(f"the end screenshot cannot be read: {e}")
        spread = 0

    for fault in faults:
        print(f"test-web: {fault}", file=sys.stderr)
    if not faults:
        print(f"test-web: {web_frames} frames, {len(rd)} random draws, {len(re_)} segment "
              f"events and {len(ra)} clones and removals as on the desktop, positions within "
              f"{worst:.2g}, screenshot of "
              f"{spread}{'+' if spread >= 1000 else ''} colours")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
