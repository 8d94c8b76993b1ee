#!/usr/bin/env python3
"""Checks the progress folder in the browser's lasting storage over two visits.

    check-store.py FIRST_CONSOLE SECOND_CONSOLE

The first visit's flush must have reached IndexedDB as a whole progress file; the probe then
spoiled the stored file, and the second visit must have set it aside under a "damaged" name
(kept, not overwritten) and stored a whole file again, as the desktop does.
"""
import json
import re
import sys

FOLDER = "/libsdl/VolleyRun/"
FILE = FOLDER + "progress.json"


def probe(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        for line in f:
            if line.startswith("probe: "):
                return json.loads(line[len("probe: "):])
    raise SystemExit(f"test-web: no probe result in {path}")


def whole(stored, where):
    try:
        doc = json.loads(stored.get(FILE, ""))
        return doc["version"] == 1 and isinstance(doc["values"].get("CHOSENPLAYER"), int)
    except (ValueError, KeyError, TypeError, AttributeError):
        print(f"test-web: {where}: no whole progress file in IndexedDB: {stored.get(FILE)!r}",
              file=sys.stderr)
        return False


def main():
    first, second = probe(sys.argv[1]), probe(sys.argv[2])
    ok = whole(first, "first visit") and whole(second, "second visit")
    aside = [k for k in second if re.fullmatch(re.escape(FILE) + r"\.damaged-\d+(-\d+)?", k)]
    if len(aside) != 1 or second[aside[0]] != "not a progress file":
        print(f"test-web: the damaged progress file was not kept aside: {sorted(second)}",
              file=sys.stderr)
        ok = False
    if ok:
        print("test-web: progress reached IndexedDB, and a damaged stored file was set aside as "
              + aside[0][len(FOLDER):])
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
