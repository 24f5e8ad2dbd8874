#!/usr/bin/env python3
"""Runs ormund-host (under Wine for the Windows build) and checks what a user sees.

usage: check_host_tool.py CASE --tool PATH [--emulator=PATH]

Every run happens in a fresh scratch directory with relative paths, so that the same
names work under Wine. The discover case keeps the query on loopback.
"""
import argparse
import os
import re
import shutil
import socket
import subprocess
import sys
import tempfile
import time

ABC_SHA1 = "a9993e364706816aba3e25717850c26c9cd0d89d"
NON_ASCII_NAME = "d\u00e4t\u00e4 \u20ac\U0001F600.txt"


class Tool:
    def __init__(self, tool, emulator, directory):
        self.command = ([emulator] if emulator else []) + [tool]
        self.directory = directory
        self.environment = dict(os.environ, LC_ALL="C.UTF-8")

    def run(self, *arguments, limit=60):
        started = time.monotonic()
        done = subprocess.run(self.command + list(arguments), cwd=self.directory, env=self.environment,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=limit)
        self.elapsed = time.monotonic() - started
        # The Windows C runtime writes line ends as CR LF.
        return (done.returncode, done.stdout.decode("utf-8", "replace").replace("\r\n", "\n"),
                done.stderr.decode("utf-8", "replace").replace("\r\n", "\n"))


failures = []


def expect(condition, what, output=""):
    if not condition:
        failures.append(what + ("\n" + output if output else ""))


def case_help(tool):
    status, out, err = tool.run("--help")
    expect(status == 0, f"--help exits with 0, not {status}", err)
    expect(out.startswith("usage: ormund-host"), "--help prints the usage first", out)
    for command in ["discover", "sha1", "monitors", "procs", "getenv", "read", "write", "append", "hex",
                    "mkdir", "puts", "--library"]:
        expect(f"  {command}" in out, f"--help lists {command}", out)
    expect(err == "", "--help writes nothing to standard error", err)


def case_bad_usage(tool):
    strange = 'no "such\\ command \u00e4'
    cases = [
        ([strange], 2, "unknown command " + strange),
        ([], 2, "no command given"),
        (["sha1"], 2, "sha1 takes FILE"),
        (["getenv", "A", "B"], 2, "getenv takes NAME"),
        (["--frobnicate", "monitors"], 2, "unknown option --frobnicate"),
        (["--library"], 2, "--library needs a PATH"),
        (["--library", "no-such-library.bin", "discover"], 1, "cannot load no-such-library.bin"),
    ]
    for arguments, wanted, message in cases:
        status, out, err = tool.run(*arguments)
        expect(status == wanted, f"{arguments}: exit status {wanted}, not {status}", err)
        expect(out == "", f"{arguments}: nothing on standard output", out)
        expect(err.startswith("ormund-host: ") and message in err, f"{arguments}: standard error names the fault", err)


def free_udp_port():
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def write_settings(tool, port):
    # Loopback only: nothing is sent to a multicast group.
    with open(os.path.join(tool.directory, "discovery.cfg"), "w") as settings:
        settings.write(f"MULTICAST_GROUP_IP 127.0.0.1\nMULTICAST_GROUP_PORT {port}\nTIMEOUT 300\n")


def start_simulator(tool, simulator):
    """Two servers answering from 127.0.0.1 and 127.0.0.2 with a payload that holds an
    escape sequence and markup; returns the process and its query port."""
    process = subprocess.Popen(tool.command[:-1] + [simulator, "--listen", "127.0.0.1:0", "--count", "2", "--source-base", "127.0.0.1",
                                "--payload-hex", "411b5b324a3c623e", "--queries", "1", "--exit-after", "60000"],
                               stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    first = process.stdout.readline()
    if not first.startswith("listening on 127.0.0.1:"):
        process.kill()
        process.wait()
        raise RuntimeError("the simulator did not start: " + first)
    return process, int(first.split(":")[1].split()[0])


def case_discover(tool, simulator):
    write_settings(tool, free_udp_port())
    status, out, err = tool.run("discover")
    expect(status == 0, f"discover exits with 0, not {status}", err)
    expect(out == "<services></services>\n\nno server answered\n", "discover prints the document and the summary", out)
    expect("waiting for answers: 0.3 s left" in err, "discover shows how long is left", err)
    expect(err.rstrip().endswith("for answers"), "the waiting line is closed", err)
    expect(tool.elapsed < 30, f"discover ends within 30 s, took {tool.elapsed:.1f} s")
    if not simulator:
        return
    process, port = start_simulator(tool, simulator)
    try:
        write_settings(tool, port)
        status, out, err = tool.run("discover")
    finally:
        process.kill()
        process.wait()
    document, _, summary = out.partition("\n\n")
    expect(status == 0, f"discover with servers exits with 0, not {status}", err)
    for address in ["127.0.0.1", "127.0.0.2"]:
        expect(f'<service ip="{address}">A\x1b[2J<b></service>' in document, f"the document holds {address} as sent", out)
        expect(f"\n  {address}  A\\x1B[2J<b>\n" in summary, f"the summary has a line for {address}, escaped", out)
    expect(summary.startswith("2 servers answered:\n"), "the summary counts the servers", out)


def case_sha1(tool):
    with open(os.path.join(tool.directory, NON_ASCII_NAME), "wb") as small:
        small.write(b"abc")
    status, out, err = tool.run("sha1", NON_ASCII_NAME)
    expect((status, out) == (0, ABC_SHA1 + "\n"), "sha1 prints the digest of the file", f"{status} {out} {err}")
    windows = tool.command[-1].endswith(".exe")
    library = os.path.join(os.path.dirname(tool.command[-1]), "Gethwick.dll" if windows else "libGethwick.so")
    status, out, err = tool.run("--library", library, "sha1", NON_ASCII_NAME)
    expect((status, out) == (0, ABC_SHA1 + "\n"), "--library loads the file it names", f"{status} {out} {err}")
    status, out, err = tool.run("sha1", "missing.txt")
    expect(status == 1 and out == "" and "cannot read missing.txt" in err, "sha1 of a missing file fails", err)


def case_files(tool):
    text = "caf\u00e9 \U0001F600 \"quoted\" a\\b"
    steps = [
        (["write", NON_ASCII_NAME, text], 0, ""),
        (["append", NON_ASCII_NAME, "!"], 0, ""),
        (["hex", NON_ASCII_NAME, "0a4f4B"], 0, ""),
        (["read", NON_ASCII_NAME], 0, text + "!\nOK"),
        (["mkdir", "new dir"], 0, ""),
        (["puts", "line \u00e9"], 0, "line \u00e9\n"),
    ]
    for arguments, wanted, output in steps:
        status, out, err = tool.run(*arguments)
        expect((status, out) == (wanted, output), f"{arguments} gives {wanted} and {output!r}", f"{status} {out!r} {err}")
    written = os.path.join(tool.directory, NON_ASCII_NAME)
    expect(os.path.isfile(written) and open(written, "rb").read() == (text + "!\nOK").encode("utf-8"),
           "the file holds the UTF-8 bytes under its non-ASCII name")
    expect(os.path.isdir(os.path.join(tool.directory, "new dir")), "mkdir creates the directory")
    status, out, err = tool.run("mkdir", "new dir")
    expect(status == 1 and "cannot create new dir" in err, "mkdir of an existing directory fails", err)


def case_system(tool):
    tool.environment["ORMUND_HOST_TEST_VALUE"] = "v\u00e4lue with spaces"
    status, out, err = tool.run("getenv", "ORMUND_HOST_TEST_VALUE")
    expect((status, out) == (0, "v\u00e4lue with spaces\n"), "getenv prints the value", f"{status} {out!r} {err}")
    status, out, err = tool.run("getenv", "ORMUND_HOST_TEST_UNSET")
    expect(status == 1 and out == "" and "ORMUND_HOST_TEST_UNSET is not set" in err, "getenv of an unset name fails", err)
    status, out, err = tool.run("procs", os.path.basename(tool.command[-1]))
    expect(status == 0 and out.strip().isdigit() and int(out) >= 1, "procs counts the tool itself", f"{status} {out!r} {err}")
    status, out, err = tool.run("monitors")
    expect(status == 0 and re.fullmatch(r"(-?\d+,-?\d+,-?\d+,-?\d+(;-?\d+,-?\d+,-?\d+,-?\d+)*)?\n", out),
           "monitors prints a rectangle list", f"{status} {out!r} {err}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("case", choices=["help", "bad-usage", "discover", "sha1", "files", "system"])
    parser.add_argument("--tool", required=True)
    parser.add_argument("--emulator", default="")
    parser.add_argument("--simulator", default="")
    arguments = parser.parse_args()
    directory = tempfile.mkdtemp(prefix="ormund-host-test-")
    try:
        tool = Tool(os.path.abspath(arguments.tool), arguments.emulator, directory)
        if arguments.case == "discover":
            case_discover(tool, arguments.simulator)
        else:
            globals()["case_" + arguments.case.replace("-", "_")](tool)
    finally:
        shutil.rmtree(directory, ignore_errors=True)
    for failure in failures:
        print("FAILED:", failure, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
