#!/usr/bin/env python3
"""Prints what the draw-call profiler wrote: per call site, per frame, the CPU, calls,
fragments (Mpix) and CPU per fragment, dearest first, the callers named from the
executable's symbols.

    report.py PROFILE EXECUTABLE FRAMES [ROWS]
"""
import re
import subprocess
import sys


def main():
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    path, executable, frames = sys.argv[1], sys.argv[2], float(sys.argv[3])
    rows_wanted = int(sys.argv[4]) if len(sys.argv) > 4 else 30
    module = executable.rsplit('/', 1)[-1]
    rows, offsets = [], set()
    with open(path) as f:
        for line in f:
            parts = line.split()
            calls, cpu, samples, callers = int(parts[0]), float(parts[1]), float(parts[2]), parts[3:]
            rows.append((calls, cpu, samples, callers))
            offsets.update(c.split('+')[1] for c in callers if c.startswith(module + '+'))
    offsets = sorted(offsets)
    names = {}
    if offsets:
        lines = subprocess.run(['addr2line', '-f', '-C', '-e', executable] + offsets,
                               capture_output=True, text=True, check=True).stdout.split('\n')
        for i, offset in enumerate(offsets):
            names[offset] = re.sub(r'\(.*', '', lines[2 * i])

    def name(caller):
        where, _, offset = caller.partition('+')
        return names.get(offset, caller) if where == module else where

    total = sum(r[1] for r in rows)
    print(f'CPU in measured draws: {total / frames * 1000:.2f} ms a frame over {frames:.0f} frames')
    print(f'{"CPU ms":>8} {"calls":>8} {"Mpix":>7} {"ns/pix":>8}  call site < its callers')
    for calls, cpu, samples, callers in sorted(rows, key=lambda r: -r[1])[:rows_wanted]:
        per_pixel = f'{cpu / samples * 1e9:8.1f}' if samples else f'{"-":>8}'
        print(f'{cpu / frames * 1000:8.2f} {calls / frames:8.1f} {samples / frames / 1e6:7.3f} {per_pixel}  '
              + ' < '.join(name(c) for c in callers))


if __name__ == '__main__':
    main()
