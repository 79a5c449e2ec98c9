"""What a process has used of the processor, for the idle benchmarks."""


def cpu_seconds(pid):
    # Time on a processor (schedstat, in nanoseconds): finer than utime + stime, which count
    # 10 ms steps.
    with open("/proc/%d/schedstat" % pid) as f:
        return int(f.read().split()[0]) / 1e9


def wakes(pid):
    # Times the process went to sleep and was woken (voluntary context switches).
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("voluntary_ctxt_switches:"):
                return int(line.split()[1])
    return 0
