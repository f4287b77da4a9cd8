"""Runs a command and reports its wall time and peak memory."""
import os
import subprocess
import threading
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


def _descendants(pid):
    """The process and every process below it, from /proc."""
    children = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % entry, encoding="ascii", errors="replace") as f:
                parent = int(f.read().rsplit(")", 1)[1].split()[1])
        except (OSError, IndexError, ValueError):
            continue
        children.setdefault(parent, []).append(int(entry))
    out, todo = [], [pid]
    while todo:
        p = todo.pop()
        out.append(p)
        todo.extend(children.get(p, []))
    return out


def _pss_mib(pid):
    """The proportional set size of a process in MiB (0 once it is gone)."""
    try:
        with open("/proc/%d/smaps_rollup" % pid, encoding="ascii") as f:
            for line in f:
                if line.startswith("Pss:"):
                    return int(line.split()[1]) / 1024
    except OSError:
        pass
    return 0.0


def run_sampled(command, interval=0.1, last=None, **kwargs):
    """Runs the command to its end, sampling every process it starts (a web
    engine's renderer and helpers included) every `interval` seconds.
    Returns (wall seconds, peak resident MiB of the command itself, peak of
    the summed proportional set sizes of all its processes).  Shared pages
    count once in the sum, split among the processes sharing them.  With
    `last` (a list), the last sample's sum is appended to it."""
    start = time.monotonic()
    process = subprocess.Popen(command, **kwargs)
    peak = [0.0]
    latest = [0.0]
    done = threading.Event()

    def sample():
        while not done.is_set():
            total = sum(_pss_mib(p) for p in _descendants(process.pid))
            peak[0] = max(peak[0], total)
            if total > 0:
                latest[0] = total
            done.wait(interval)

    sampler = threading.Thread(target=sample)
    sampler.start()
    _, status, usage = os.wait4(process.pid, 0)
    wall = time.monotonic() - start
    done.set()
    sampler.join()
    if last is not None:
        last.append(latest[0])
    process.returncode = os.waitstatus_to_exitcode(status)
    if process.returncode != 0:
        raise subprocess.CalledProcessError(process.returncode, command)
    return wall, usage.ru_maxrss / 1024, peak[0]
