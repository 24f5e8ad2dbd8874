#!/usr/bin/env python3
"""readUTF8StringFromFile on 100 MB files against Python's
open(path, encoding='utf-8').read(): whole processes, run in turn, medians of RUNS
rounds, MB = 10^6 bytes of the file.

usage: read_file.py BUILD_BIN_DIR WORK_DIR [RUNS]
"""
import os
import random
import statistics
import subprocess
import sys
import time

SIZE = 100_000_000
PYTHON_READ = "import sys; open(sys.argv[1], encoding='utf-8').read()"


def words(rng, low, high, count):
    return ["".join(chr(rng.randint(low, high)) for _ in range(rng.randint(2, 8))) for _ in range(count)]


def make_files(work):
    rng = random.Random(3)
    pools = {
        "ascii": words(rng, ord("a"), ord("z"), 5000),
        "mixed": words(rng, ord("a"), ord("z"), 3000) + words(rng, 0xE0, 0xFF, 1000)
        + words(rng, 0x430, 0x44F, 1000) + words(rng, 0x4E00, 0x9FFF, 3000) + words(rng, 0x1F300, 0x1F64F, 1000),
    }
    paths = {}
    for kind, pool in pools.items():
        path = os.path.join(work, f"text-{kind}-100MB.txt")
        if not os.path.exists(path) or os.path.getsize(path) < SIZE:
            chunks, size = [], 0
            while size < SIZE:
                line = " ".join(rng.choices(pool, k=12)).encode("utf-8") + b"\n"
                chunks.append(line)
                size += len(line)
            with open(path, "wb") as out:
                out.write(b"".join(chunks))
        paths[kind] = path
    return paths


def main():
    bin_dir, work = sys.argv[1], sys.argv[2]
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 7
    os.makedirs(work, exist_ok=True)
    host = os.path.join(bin_dir, "read_file")
    library = os.path.join(bin_dir, "libGethwick.so")
    print(f"\nreadUTF8StringFromFile against Python, median of {runs} rounds, whole processes\n")
    print("| file | export s | Python s | export MB/s | Python MB/s | ratio |")
    print("|---|---|---|---|---|---|")
    for kind, path in make_files(work).items():
        expected = len(open(path, encoding="utf-8").read().encode("utf-16-le")) // 2
        got = int(subprocess.run([host, library, path, "--count"], capture_output=True, text=True, check=True).stdout)
        if got != expected:
            sys.exit(f"{kind}: the export gave {got} units, Python {expected}")
        commands = {"export": [host, library, path], "python": [sys.executable, "-c", PYTHON_READ, path]}
        times = {name: [] for name in commands}
        for _ in range(runs):
            for name, argv in commands.items():
                start = time.perf_counter()
                subprocess.run(argv, check=True, stdout=subprocess.DEVNULL)
                times[name].append(time.perf_counter() - start)
        ours, python = statistics.median(times["export"]), statistics.median(times["python"])
        size = os.path.getsize(path) / 1e6
        print(f"| {kind} ({size:.0f} MB) | {ours:.3f} | {python:.3f} | {size / ours:.0f} | {size / python:.0f} | "
              f"{python / ours:.2f} |")


if __name__ == "__main__":
    main()
