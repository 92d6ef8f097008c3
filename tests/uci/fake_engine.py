#!/usr/bin/env python3
"""A scripted stand-in for a UCI engine, for the client's tests.

    python3 fake_engine.py SCRIPT [RECORD]

Every byte that arrives on standard input is appended to RECORD as it is read. SCRIPT holds one
step per line, run in order:

    expect TEXT    read lines until one equal to TEXT (its line feed removed)
    send TEXT      write TEXT and a line feed
    raw LITERAL    write the bytes of a Python bytes literal exactly, e.g. raw b"uciok\\r\\n"
    close-input    close standard input
    close-output   close standard output
    exit CODE      exit at once with that status
    sleep MS       pause
    report         write one line describing the process: "cwd=... stderr=... fds=... env=...",
                   its working directory, where its standard error goes, the descriptors it has
                   open besides the record file, and the variable VG_FAKE_ENV

After the last step the engine reads standard input to its end and exits with status 0, so the
record holds everything the client sent, its teardown included.
"""

import ast
import os
import sys
import time


class Input:
    def __init__(self, record_path):
        self.pending = b""
        self.record = open(record_path, "ab", buffering=0) if record_path else None
        self.closed = False

    def chunk(self):
        if self.closed:
            return b""
        data = os.read(0, 65536)
        if self.record is not None and data:
            self.record.write(data)
        return data

    def line(self):
        while b"\n" not in self.pending:
            data = self.chunk()
            if not data:
                rest, self.pending = self.pending, b""
                return rest if rest else None
            self.pending += data
        line, self.pending = self.pending.split(b"\n", 1)
        return line

    def drain(self):
        while self.chunk():
            pass


def write(data):
    try:
        os.write(1, data)
    except BrokenPipeError:
        pass


def report(record):
    own = {record.record.fileno()} if record.record is not None else set()
    listing = os.listdir("/proc/self/fd")  # includes the descriptor of the listing itself
    fds = sorted(int(fd) for fd in listing if int(fd) not in own and os.path.exists(f"/proc/self/fd/{fd}"))
    stderr = os.readlink("/proc/self/fd/2") if os.path.exists("/proc/self/fd/2") else "closed"
    return f"cwd={os.getcwd()} stderr={stderr} fds={','.join(map(str, fds))} env={os.environ.get('VG_FAKE_ENV', '')}"


def main():
    script_path = sys.argv[1]
    record = Input(sys.argv[2] if len(sys.argv) > 2 else None)
    with open(script_path, encoding="utf-8") as f:
        steps = [line.rstrip("\n") for line in f if line.strip()]
    for step in steps:
        command, _, argument = step.partition(" ")
        if command == "expect":
            while True:
                line = record.line()
                if line is None or line.decode("utf-8", "replace") == argument:
                    break
        elif command == "send":
            write(argument.encode("utf-8") + b"\n")
        elif command == "raw":
            write(ast.literal_eval(argument))
        elif command == "close-input":
            os.close(0)
            record.closed = True
        elif command == "close-output":
            os.close(1)
        elif command == "exit":
            os._exit(int(argument))
        elif command == "report":
            write(report(record).encode("utf-8") + b"\n")
        elif command == "sleep":
            time.sleep(int(argument) / 1000)
        else:
            sys.exit(f"fake_engine: unknown step {step!r}")
    record.drain()


if __name__ == "__main__":
    main()
