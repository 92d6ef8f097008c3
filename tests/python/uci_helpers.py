"""Helpers of the UCI tests: the scripted fake engine (tests/uci/fake_engine.py) and the checks for
child processes and open descriptors."""

import os
import pathlib
import subprocess
import sys
import textwrap

import velvetgambit as vg

FAKE_ENGINE = pathlib.Path(__file__).resolve().parent.parent / "uci" / "fake_engine.py"
STOCKFISH = "/usr/games/stockfish"
HANDSHAKE = ["expect uci", "send uciok", "expect isready", "send readyok"]


class Fake:
    """One script for the fake engine and the record of what it received."""

    def __init__(self, tmp_path, steps, handshake=True):
        self.dir = tmp_path
        self.script = tmp_path / f"script-{id(self)}"
        self.record = tmp_path / f"record-{id(self)}"
        self.script.write_text("\n".join((HANDSHAKE if handshake else []) + list(steps)) + "\n")

    def args(self):
        return [str(FAKE_ENGINE), str(self.script), str(self.record)]

    def start(self):
        return vg.UciEngine(sys.executable, self.args())

    def received(self):
        return self.record.read_bytes() if self.record.exists() else b""


def open_descriptors():
    return len(os.listdir("/proc/self/fd"))


def children():
    """The process ids of this process's children, zombies included, read from /proc (waiting for
    them would reap what the client itself must reap)."""
    me, found = os.getpid(), set()
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                stat = f.read()
        except OSError:
            continue
        fields = stat[stat.rindex(")") + 2:].split()
        if int(fields[1]) == me:
            found.add(int(entry))
    return found


def run_program(code):
    """Runs a Python program in a fresh interpreter that imports this build of the module, for
    what a test process cannot do to itself: fork, or exit. The time-out is a hang guard, not a
    time limit: a program that hangs fails the test instead of stopping the whole run."""
    env = dict(os.environ, PYTHONPATH=os.path.dirname(vg.__file__))
    return subprocess.run([sys.executable, "-c", textwrap.dedent(code)], capture_output=True, text=True, env=env,
                          timeout=300)
