#!/usr/bin/env python3
"""Runs the C example host (under Wine for the Windows build) and checks its output.

  check_example.py run --example PATH --libraries DIR [--emulator=PATH]
  check_example.py package --cpack PATH --build-dir DIR --windows 0|1 [--emulator=PATH]

"package" builds the zip with CPack, unpacks it, checks what it holds and runs the
example from the unpacked tree. Discovery stays on loopback.
"""
import argparse
import glob
import hashlib
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import zipfile

WRITTEN_TEXT = "Hello from a C host, caf\u00e9"


def free_udp_port():
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def run_example(example, libraries, emulator):
    """Returns a list of failures."""
    directory = tempfile.mkdtemp(prefix="ormund-example-")
    try:
        with open(os.path.join(directory, "discovery.cfg"), "w") as settings:
            settings.write(f"MULTICAST_GROUP_IP 127.0.0.1\nMULTICAST_GROUP_PORT {free_udp_port()}\nTIMEOUT 200\n")
        command = ([emulator] if emulator else []) + [os.path.abspath(example)] + ([os.path.abspath(libraries)] if libraries else [])
        done = subprocess.run(command, cwd=directory, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=120)
        out = done.stdout.decode("utf-8", "replace").replace("\r\n", "\n")
        err = done.stderr.decode("utf-8", "replace")
        digest = hashlib.sha1(WRITTEN_TEXT.encode("utf-8")).hexdigest()
        failures = []
        if done.returncode != 0:
            failures.append(f"the example exits with {done.returncode}\n{out}{err}")
        for line in ["read back: Hello from a C host, caf\\u00E9\n", "round trip: same text\n",
                     f"sha1 of example.txt: {digest}\n", "services: <services>"]:
            if line not in out:
                failures.append(f"the example prints {line!r}\n{out}{err}")
        written = os.path.join(directory, "example.txt")
        if not os.path.exists(written) or open(written, "rb").read() != WRITTEN_TEXT.encode("utf-8"):
            failures.append("example.txt holds the text as UTF-8")
        return failures
    finally:
        shutil.rmtree(directory, ignore_errors=True)


def unpack(archive, into):
    with zipfile.ZipFile(archive) as package:
        for entry in package.infolist():
            path = package.extract(entry, into)
            mode = entry.external_attr >> 16
            if mode:
                os.chmod(path, mode)


def check_package(cpack, build_dir, windows, emulator):
    work = tempfile.mkdtemp(prefix="ormund-package-")
    try:
        subprocess.run([cpack, "--config", os.path.join(build_dir, "CPackConfig.cmake"), "-B", work],
                       check=True, stdout=subprocess.DEVNULL, timeout=240)
        archives = glob.glob(os.path.join(work, "*.zip"))
        if len(archives) != 1:
            return [f"one zip package, found {archives}"]
        unpacked = os.path.join(work, "unpacked")
        unpack(archives[0], unpacked)
        (root,) = glob.glob(os.path.join(unpacked, "*"))
        if windows:
            expected = ["bin/libOrmund.dll", "bin/Gethwick.dll", "bin/host_example.exe", "bin/ormund-host.exe",
                        "lib/libOrmund.def", "lib/Gethwick.def"]
            libraries = os.path.join(root, "bin")
            example = os.path.join(root, "bin", "host_example.exe")
        else:
            expected = ["lib/libOrmund.so", "lib/libGethwick.so", "bin/host_example", "bin/ormund-host"]
            libraries = os.path.join(root, "lib")
            example = os.path.join(root, "bin", "host_example")
        expected += ["include/Ormund.h", "include/Gethwick.h", "README.md", "LICENSE", "examples/host_example.c"]
        failures = [f"the package holds {name}" for name in expected if not os.path.isfile(os.path.join(root, name))]
        if windows and len(glob.glob(os.path.join(root, "lib", "*.dll.a"))) != 2:
            failures.append("the package holds both import libraries: " + str(os.listdir(os.path.join(root, "lib"))))
        if failures:
            return failures
        # On Windows the DLLs beside the program are found with no directory given.
        return run_example(example, None if windows else libraries, emulator)
    finally:
        shutil.rmtree(work, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("mode", choices=["run", "package"])
    parser.add_argument("--example")
    parser.add_argument("--libraries")
    parser.add_argument("--cpack")
    parser.add_argument("--build-dir")
    parser.add_argument("--windows", default="0")
    parser.add_argument("--emulator", default="")
    arguments = parser.parse_args()
    if arguments.mode == "run":
        failures = run_example(arguments.example, arguments.libraries, arguments.emulator)
    else:
        failures = check_package(arguments.cpack, arguments.build_dir, arguments.windows == "1", arguments.emulator)
    for failure in failures:
        print("FAILED:", failure, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
