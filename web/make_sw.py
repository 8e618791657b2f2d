#!/usr/bin/env python3
"""Writes SITE/sw.js from web/sw.js: the cache is named for a hash of the build's files (the
page, script, wasm, data, manifest and icons), so a new build is a new cache and the
service worker never serves files of two builds together. Run after the build."""
import hashlib
import json
import sys
from pathlib import Path

FILES = ["index.html", "spotfake.js", "spotfake.wasm", "spotfake.data", "manifest.webmanifest",
         "icon-192.png", "icon-512.png"]


def main():
    site = Path(sys.argv[1])
    digest = hashlib.sha256()
    for name in FILES:
        data = (site / name).read_bytes()
        digest.update(name.encode() + b"\0" + str(len(data)).encode() + b"\0" + data)
    template = (Path(__file__).resolve().parent / "sw.js").read_text(encoding="utf-8")
    # "./" is the page as the address without a file name opens it.
    text = template.replace("@VERSION@", digest.hexdigest()[:16]).replace("@FILES@", json.dumps(["./"] + FILES))
    out = site / "sw.js"
    if not out.exists() or out.read_text(encoding="utf-8") != text:
        out.write_text(text, encoding="utf-8")


if __name__ == "__main__":
    main()
