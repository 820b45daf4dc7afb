#!/usr/bin/python3
"""ravelto-cli check against Translate Toolkit's pofilter on the German PO
files of the system: /usr/share/locale/de/LC_MESSAGES/*.mo through msgunfmt.

    /usr/bin/python3 bench/checks.py BUILD_DIR RESULTS_DIR

Both run the same checks on the same files, fuzzy entries left out (the .mo
files hold none). Each check of ravelto-cli is set beside the pofilter tests
that look for the same fault; the table counts the entries that each flags
(an entry flagged by a check once, however many findings it has there), the
entries both flag, and those only one of them flags. Timing: the wall-clock
time of the best of 3 runs of ravelto-cli and of one run of pofilter (it
takes minutes), both writing their reports to a file.
"""
import collections
import glob
import json
import os
import subprocess
import sys
import tempfile
import time

from translate.storage import factory

# Our check and the pofilter tests that look for the same fault.
PAIRS = [
    ("numbers", ["numbers"]),
    ("ends", ["endpunc"]),
    ("blanks", ["startwhitespace", "endwhitespace"]),
    ("unchanged", ["unchanged"]),
    ("doubled", ["doublewords"]),
    ("brackets", ["brackets", "doublequoting"]),
    ("urls", ["urls", "emails"]),
]


def entry_lines(path):
    """The line of each active entry's msgid, in order, as ravelto-cli
    names entries."""
    lines = []
    with open(path, "rb") as f:
        for number, line in enumerate(f, 1):
            stripped = line.lstrip()
            if stripped.startswith(b"msgid ") or stripped.startswith(b'msgid"'):
                lines.append(number)
    return lines


def unit_key(unit):
    return (unit.getcontext() or "", str(unit.source))


def main():
    build, results = sys.argv[1], sys.argv[2]
    cli = os.path.join(build, "cli", "ravelto-cli")
    os.makedirs(results, exist_ok=True)
    work = tempfile.mkdtemp(prefix="ravelto-checks-")
    po_dir = os.path.join(work, "po")
    os.makedirs(po_dir)
    for mo in sorted(glob.glob("/usr/share/locale/de/LC_MESSAGES/*.mo")):
        name = os.path.basename(mo)[:-3] + ".po"
        subprocess.run(["msgunfmt", "--no-wrap", mo, "-o", os.path.join(po_dir, name)],
                       check=True, stderr=subprocess.DEVNULL)
    files = sorted(glob.glob(os.path.join(po_dir, "*.po")))
    entries = 0
    units_by_file = {}
    for path in files:
        store = factory.getobject(path)
        active = [u for u in store.units if not u.isobsolete()]
        units_by_file[os.path.basename(path)] = active
        entries += sum(1 for u in active if not u.isheader() and u.istranslated())
    size = sum(os.path.getsize(p) for p in files)

    ours = ",".join(name for name, _ in PAIRS)
    tests = [t for _, ts in PAIRS for t in ts]
    cli_call = [cli, "check", "--checks", ours, "--format", "json", "--target-lang", "de"] + files
    pofilter_out = os.path.join(work, "pofilter")
    pofilter_call = ["/usr/bin/python3", "/usr/bin/pofilter", "--nofuzzy", "--language=de",
                     "--progress=none", "--errorlevel=none"]
    for t in tests:
        pofilter_call += ["-t", t]
    pofilter_call += ["-i", po_dir, "-o", pofilter_out]

    env = dict(os.environ, LANG="C.UTF-8")
    env.pop("LC_ALL", None)
    env.pop("LC_MESSAGES", None)
    times = []
    for _ in range(3):
        start = time.perf_counter()
        with open(os.path.join(work, "ravelto.json"), "wb") as out:
            done = subprocess.run(cli_call, stdout=out, env=env)
        times.append(time.perf_counter() - start)
        if done.returncode not in (0, 1):
            sys.exit("ravelto-cli check failed")
    ours_time = min(times)
    start = time.perf_counter()
    subprocess.run(pofilter_call, check=True, env=env, stdout=subprocess.DEVNULL)
    theirs_time = time.perf_counter() - start

    # The entries each flags, by check: (file, entry index).
    flagged_ours = collections.defaultdict(set)
    with open(os.path.join(work, "ravelto.json"), encoding="utf-8") as f:
        findings = json.load(f)
    index_of_line = {}
    for path in files:
        name = os.path.basename(path)
        for index, line in enumerate(entry_lines(path)):
            index_of_line[(name, line)] = index
    for f in findings:
        name = os.path.basename(f["file"])
        flagged_ours[f["check"]].add((name, index_of_line[(name, f["line"])]))
    flagged_theirs = collections.defaultdict(set)
    for name, active in units_by_file.items():
        out_path = os.path.join(pofilter_out, name)
        if not os.path.exists(out_path):
            continue
        index = {unit_key(u): k for k, u in enumerate(active)}
        for unit in factory.getobject(out_path).units:
            if unit.isheader():
                continue
            notes = unit.getnotes("translator")
            for line in notes.splitlines():
                if line.startswith("(pofilter) "):
                    test = line[len("(pofilter) "):].split(":", 1)[0]
                    key = unit_key(unit)
                    if key in index:
                        flagged_theirs[test].add((name, index[key]))

    lines = []
    lines.append("%d PO files, %d translated entries, %.1f MB" % (len(files), entries, size / 1e6))
    lines.append("")
    lines.append("| | seconds | entries/s |")
    lines.append("|---|---:|---:|")
    lines.append("| ravelto-cli check (best of 3) | %.3f | %.0f |" % (ours_time, entries / ours_time))
    lines.append("| pofilter | %.2f | %.0f |" % (theirs_time, entries / theirs_time))
    lines.append("")
    lines.append("ravelto-cli is %.0f times as fast." % (theirs_time / ours_time))
    lines.append("")
    lines.append("| check | pofilter tests | ravelto-cli | pofilter | both | only ravelto-cli | only pofilter |")
    lines.append("|---|---|---:|---:|---:|---:|---:|")
    for check, their_tests in PAIRS:
        a = flagged_ours[check]
        b = set().union(*(flagged_theirs[t] for t in their_tests))
        lines.append("| %s | %s | %d | %d | %d | %d | %d |" % (
            check, ", ".join(their_tests), len(a), len(b), len(a & b), len(a - b), len(b - a)))
    report = "\n".join(lines) + "\n"
    sys.stdout.write(report)
    with open(os.path.join(results, "checks.md"), "w") as f:
        f.write(report)
    # The entries only one of them flags, for reading.
    with open(os.path.join(results, "checks-differences.txt"), "w", encoding="utf-8") as f:
        for check, their_tests in PAIRS:
            a = flagged_ours[check]
            b = set().union(*(flagged_theirs[t] for t in their_tests))
            for label, keys in (("only ravelto-cli", a - b), ("only pofilter", b - a)):
                for name, k in sorted(keys):
                    unit = units_by_file[name][k]
                    f.write("== %s %s %s #%d\n%s\n-> %s\n" % (check, label, name, k, unit.source,
                                                            unit.target))
    subprocess.run(["rm", "-rf", work])


if __name__ == "__main__":
    main()
