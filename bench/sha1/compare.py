#!/usr/bin/env python3
"""The sha1 export against openssl dgst -sha1 and sha1sum on a 1 GiB file in the page
cache: whole processes, run in turn, medians of RUNS rounds, MB = 10^6 bytes.

usage: compare.py BUILD_BIN_DIR WORK_DIR [RUNS [WINE_RUN WIN32_BIN_DIR]]
With WINE_RUN and WIN32_BIN_DIR, the 32-bit Windows DLL runs too, under Wine.
"""
import os
import re
import statistics
import subprocess
import sys
import time

SIZE = 1 << 30
SHA_OFF = ":~0x20000000"  # OpenSSL without its SHA-extension path
SIMD_OFF = "~0x1000020000000000:~0x20000020"  # nor AVX2, AVX, SSSE3: its integer path


def make_file(path):
    if not os.path.exists(path) or os.path.getsize(path) != SIZE:
        with open(path + ".part", "wb") as out:
            for _ in range(SIZE // (1 << 24)):
                out.write(os.urandom(1 << 24))
        os.replace(path + ".part", path)
    with open(path, "rb") as f:  # into the page cache
        while f.read(1 << 24):
            pass


def digest_of(output):
    match = re.search(r"\b[0-9a-f]{40}\b", output)
    return match.group(0) if match else None


def race(commands, runs):
    """commands: list of (name, argv, extra environment). Returns name -> median seconds."""
    times = {name: [] for name, _, _ in commands}
    digests = set()
    for _ in range(runs):
        for name, argv, extra in commands:
            env = dict(os.environ, **extra)
            start = time.perf_counter()
            done = subprocess.run(argv, env=env, capture_output=True, text=True, check=True)
            times[name].append(time.perf_counter() - start)
            digests.add(digest_of(done.stdout))
    if len(digests) != 1 or None in digests:
        sys.exit(f"the digests differ: {digests}")
    return {name: statistics.median(values) for name, values in times.items()}


def table(title, medians, peers):
    print(f"\n{title}\n")
    print("| program | median s | MB/s | " + " | ".join(f"ratio to {p}" for p in peers) + " |")
    print("|---|---|---|" + "---|" * len(peers))
    for name, seconds in medians.items():
        ratios = " | ".join(f"{medians[p] / seconds:.2f}" for p in peers)
        print(f"| {name} | {seconds:.3f} | {SIZE / 1e6 / seconds:.0f} | {ratios} |")


def main():
    bin_dir, work = sys.argv[1], sys.argv[2]
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 7
    os.makedirs(work, exist_ok=True)
    path = os.path.join(work, "sha1-1GiB.bin")
    make_file(path)
    host = os.path.join(bin_dir, "sha1_file")
    ours = [host, os.path.join(bin_dir, "libGethwick.so"), path]
    portable = [host, os.path.join(bin_dir, "libGethwickPortable.so"), path]
    with open("/proc/cpuinfo") as f:
        has_sha = " sha_ni" in f.read()
    print(f"1 GiB file, median of {runs} rounds; processor SHA extensions: {'yes' if has_sha else 'no'}")
    print(subprocess.run(["openssl", "version"], capture_output=True, text=True).stdout.strip())

    table("With SHA extensions (ours chooses them from CPUID; OpenSSL as it stands)",
          race([("sha1 export", ours, {}),
                ("openssl dgst -sha1", ["openssl", "dgst", "-sha1", path], {}),
                ("sha1sum", ["sha1sum", path], {})], runs),
          ["openssl dgst -sha1", "sha1sum"])

    table("Without SHA extensions (ours: SHA1Transform; OpenSSL: OPENSSL_ia32cap=" + SHA_OFF + ")",
          race([("sha1 export, SHA1Transform", portable, {}),
                ("openssl dgst -sha1, no SHA", ["openssl", "dgst", "-sha1", path], {"OPENSSL_ia32cap": SHA_OFF}),
                ("openssl dgst -sha1, integer only", ["openssl", "dgst", "-sha1", path],
                 {"OPENSSL_ia32cap": SIMD_OFF})], runs),
          ["openssl dgst -sha1, no SHA", "openssl dgst -sha1, integer only"])

    if len(sys.argv) > 5:
        wine_run, win32_bin = sys.argv[4], sys.argv[5]
        windows_path = "Z:" + os.path.abspath(path).replace("/", "\\")
        table("32-bit Windows DLL under Wine, whole processes with Wine's start (SHA extensions from CPUID)",
              race([("sha1 export, win32 DLL", [wine_run, os.path.join(win32_bin, "sha1_file.exe"),
                                                os.path.join(win32_bin, "Gethwick.dll"), windows_path], {}),
                    ("openssl dgst -sha1", ["openssl", "dgst", "-sha1", path], {})], runs),
              ["openssl dgst -sha1"])

    sizes = [16384, 65536, 1 << 20]
    table("Read size (SHA1Update straight, SHA extensions)",
          race([(f"reads of {s} bytes", [host, "--buffer", str(s), path], {}) for s in sizes], runs),
          ["reads of 16384 bytes"])


if __name__ == "__main__":
    main()
