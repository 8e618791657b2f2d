#!/usr/bin/env python3
"""Reads every engine file's includes against the floors of the engine and fails on one that
climbs: a module may include its own headers and those of the modules below it, never one
above. Also: engine files include only engine headers, and only the desktop and web backends
(platform/sdl*, platform/web*, render/gl*) include SDL, GL, the browser's interfaces or each
other's headers.

    python3 tests/layers/check_includes.py [--root DIR] [--order core prefs ...]

The order is the top-level CMakeLists.txt's ENGINE_LAYERS (the build passes it; by hand it is
read from there). Prints one line per fault, FILE:LINE: what, and exits with 1 if any.
"""
import argparse
import pathlib
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
BACKEND_FILE = re.compile(r'^engine/(platform/(sdl|web)|render/gl)[^/]*$')
BACKEND_HEADER = re.compile(r'^engine/(platform/(sdl|web)|render/gl)[^/]*\.h$')
BACKEND_SYSTEM = re.compile(r'^(SDL|GLES|EGL|GL/|KHR/|emscripten)')


def layers_from_cmake(root):
    text = (root / 'CMakeLists.txt').read_text()
    found = re.search(r'set\(ENGINE_LAYERS\s+([^)]*)\)', text)
    if not found:
        sys.exit('check_includes: no set(ENGINE_LAYERS ...) in %s' % (root / 'CMakeLists.txt'))
    return found.group(1).split()


def faults(root, order):
    floor = {module: i for i, module in enumerate(order)}
    engine = root / 'engine'
    out = []
    for path in sorted(engine.rglob('*')):
        if path.suffix not in ('.h', '.cpp') or not path.is_file():
            continue
        name = path.relative_to(root).as_posix()
        parts = name.split('/')
        module = parts[1] if len(parts) > 2 else None
        if module not in floor:
            out.append('%s: in no module of the floors (%s)' % (name, ' '.join(order)))
            continue
        backend = BACKEND_FILE.match(name) is not None
        for number, line in enumerate(path.read_text(errors='replace').splitlines(), 1):
            m = INCLUDE.match(line)
            if not m:
                continue
            quoted, header = m.group(1) == '"', m.group(2)
            where = '%s:%d: includes %s' % (name, number, header)
            if not quoted:
                if BACKEND_SYSTEM.match(header) and not backend:
                    out.append('%s: only platform/sdl*, platform/web* and render/gl* reach SDL, GL or the browser'
                               % where)
                continue
            target = header.split('/')
            if len(target) < 3 or target[0] != 'engine':
                out.append('%s: engine files include engine headers only, as "engine/MODULE/NAME.h"' % where)
                continue
            if target[1] not in floor:
                out.append('%s: no module "%s" in the floors' % (where, target[1]))
                continue
            if floor[target[1]] > floor[module]:
                out.append('%s: %s stands below %s' % (where, module, target[1]))
            if BACKEND_HEADER.match(header) and not backend:
                out.append('%s: only the desktop and web backends include their headers' % where)
    return out


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('--root', type=pathlib.Path, default=pathlib.Path(__file__).resolve().parents[2])
    parser.add_argument('--order', nargs='+', help='the floors, ground floor first')
    args = parser.parse_args()
    order = args.order or layers_from_cmake(args.root)
    found = faults(args.root, order)
    for line in found:
        print(line)
    if found:
        print('%d include(s) against the floors %s' % (len(found), ' < '.join(order)))
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main())
