"""Runs a command and reports its wall time and peak memory."""
import os
import subprocess
import time


def run_measured(command, **kwargs):
    """Runs the command to its end; returns (wall seconds, peak resident MiB).
    Raises CalledProcessError when it fails."""
    start = time.monotonic()
    process = subprocess.Popen(command, **kwargs)
    _, status, usage = os.wait4(process.pid, 0)
    wall = time.monotonic() - start
    process.returncode = os.waitstatus_to_exitcode(status)
    if process.returncode != 0:
        raise subprocess.CalledProcessError(process.returncode, command)
    return wall, usage.ru_maxrss / 1024
