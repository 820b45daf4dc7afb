"""ravelto-cli export against html2po and po4a-updatepo, with wc -w as the floor.

    compare.py BUILD_DIR RESULTS_DIR

Each tool extracts the texts of the same page into its own exchange file. One
run under GNU time (inside `timeout`) gives the peak memory and tells how slow
the tool is; hyperfine then times it (ten runs or more below a second, three
below BENCH_SLOW seconds, otherwise that first run is the figure).
"""
import json
import os
import re
import shlex
import subprocess
import sys
import tempfile

PAGES = ["/usr/share/doc/nodejs/api/all.html", "/usr/share/doc/valgrind/html/manual-core.html"]
LIMIT = int(os.environ.get("BENCH_TOOL_LIMIT", "600"))
SLOW = float(os.environ.get("BENCH_SLOW", "20"))
FASTER_BY = 100.0
FLOOR_FACTOR = 1.5


SHM = "/dev/shm"


def tools(cli, page, out):
    """(name, command, command run before each run, folder for the output)."""
    po = os.path.join(out, "page.po")
    return [
        ("wc -w", ["wc", "-w", page], None, None),
        ("ravelto-cli export", [cli, "export", page, out], None, None),
        # The same with its two files in memory: the export flushes each file
        # to the disk before renaming it into place, and this row shows the
        # time without those flushes.
        ("ravelto-cli export (folder on tmpfs)", [cli, "export", page, out], None, SHM),
        ("html2po", ["html2po", "--progress=none", "-i", page, "-o", po], None, None),
        ("po4a-updatepo -f xhtml",
         ["po4a-updatepo", "-f", "xhtml", "-M", "UTF-8", "-m", page, "-p", po],
         ["rm", "-f", po], None),
    ]


def probe(argv, prepare, folder):
    """One run under GNU time: (seconds, peak KB, exit status)."""
    if prepare:
        subprocess.run(prepare, check=True)
    report = os.path.join(folder, "time.txt")
    subprocess.run(["/usr/bin/time", "-v", "-o", report, "timeout", str(LIMIT)] + argv,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    with open(report, encoding="utf-8") as f:
        text = f.read()
    wall = re.search(r"Elapsed \(wall clock\) time.*: (?:(\d+):)?(\d+):([\d.]+)", text)
    hours, minutes, seconds = (float(x) if x else 0.0 for x in wall.groups())
    peak = int(re.search(r"Maximum resident set size \(kbytes\): (\d+)", text).group(1))
    status = int(re.search(r"Exit status: (\d+)", text).group(1))
    return hours * 3600 + minutes * 60 + seconds, peak, status


def hyperfine(argv, prepare, first_seconds, folder):
    """(median seconds, runs) of hyperfine, or the first run's time when slow."""
    if first_seconds >= SLOW:
        return first_seconds, 1
    runs = ["--warmup", "3", "--min-runs", "10"] if first_seconds < 1 else ["--runs", "3"]
    command = shlex.join(argv if first_seconds < 1 else ["timeout", str(LIMIT)] + argv)
    exported = os.path.join(folder, "hyperfine.json")
    options = ["-N", "--style", "none", "--export-json", exported] + runs
    if prepare:
        options += ["--prepare", shlex.join(prepare)]
    run = subprocess.run(["hyperfine"] + options + [command], stdout=subprocess.DEVNULL,
                         stderr=subprocess.PIPE, text=True)
    if run.returncode != 0:
        sys.exit(f"hyperfine failed on {command}:\n{run.stderr}")
    with open(exported, encoding="utf-8") as f:
        result = json.load(f)["results"][0]
    return result["median"], len(result["times"])


def texts_found(name, out):
    """How many texts the tool wrote into its exchange file."""
    if name.startswith("ravelto"):
        files = [f for f in os.listdir(out) if f.endswith(".txt")]
        if not files:
            return "-"
        with open(os.path.join(out, files[0]), "rb") as f:
            return str(f.read().count(b"\r\n"))
    po = os.path.join(out, "page.po")
    if not os.path.exists(po):
        return "-"
    with open(po, "rb") as f:
        return str(len(re.findall(rb"^msgid ", f.read(), re.M)) - 1)


def measure(cli, page):
    rows = []
    for name, argv, prepare, where in tools(cli, page, "{out}"):
        if where and not os.path.isdir(where):
            continue
        with tempfile.TemporaryDirectory(dir=where) as out, \
                tempfile.TemporaryDirectory() as scratch:
            argv = [a.replace("{out}", out) for a in argv]
            prepare = prepare and [a.replace("{out}", out) for a in prepare]
            seconds, peak, status = probe(argv, prepare, scratch)
            if status != 0:
                failed = (f"timed out after {LIMIT} s" if status == 124
                          else f"failed (exit {status} after {seconds:.2f} s)")
                rows.append((name, None, 0, peak, failed))
                continue
            median, runs = hyperfine(argv, prepare, seconds, scratch)
            rows.append((name, median, runs, peak, texts_found(name, out)))
    return rows


def main(build, results):
    cli = os.path.join(build, "cli", "ravelto-cli")
    print(f"Locale: LANG={os.environ.get('LANG', '')} LC_ALL={os.environ.get('LC_ALL', '')}; "
          f"time limit {LIMIT} s per run")
    print()
    print("| page | tool | median | runs | peak memory | texts | ravelto-cli faster by |")
    print("|---|---|---:|---:|---:|---:|---:|")
    findings = []
    floor = None
    for page in PAGES:
        if not os.path.exists(page):
            print(f"| {os.path.basename(page)} | skipped: missing | | | | | |")
            continue
        rows = measure(cli, page)
        ours = next(r[1] for r in rows if r[0] == "ravelto-cli export")
        size = os.path.getsize(page) / 1e6
        for name, median, runs, peak, outcome in rows:
            label = os.path.basename(page)
            shown = f"{median * 1000:.1f} ms" if median is not None else outcome
            factor = ("floor" if name == "wc -w" else "" if name.startswith("ravelto")
                      else f"{median / ours:.1f}x" if median and ours else "")
            texts = outcome if median is not None else ""
            print(f"| {label} ({size:.2f} MB) | {name} | {shown} | {runs} "
                  f"| {peak / 1024:.1f} MB | {texts} | {factor} |")
            if ours and name in ("html2po", "po4a-updatepo -f xhtml"):
                if median is None and outcome.startswith("timed out"):
                    findings.append(f"{label}: {name} {outcome}; ravelto-cli is at least "
                                    f"{LIMIT / ours:.0f}x faster")
                elif median is None:
                    findings.append(f"{label}: {name} {outcome}: it cannot extract this page, "
                                    "so there is no time to compare")
                else:
                    ok = median / ours >= FASTER_BY
                    findings.append(f"{label}: {median / ours:.0f}x faster than {name} "
                                    f"(target >= {FASTER_BY:g}x: {'meets' if ok else 'MISSES'})")
            if ours and median and name == "wc -w" and page == PAGES[0]:
                floor = median
                ok = ours / median <= FLOOR_FACTOR
                findings.append(f"{label}: ravelto-cli export takes {ours / median:.2f}x the "
                                f"time of wc -w (target <= {FLOOR_FACTOR:g}x: "
                                f"{'meets' if ok else 'MISSES'})")
            if median and floor and name.endswith("(folder on tmpfs)") and page == PAGES[0]:
                findings.append(f"{label}: with its files on tmpfs, {median / floor:.2f}x the "
                                "time of wc -w")
    print()
    for line in findings:
        print("- " + line)
    with open(os.path.join(results, "compare-findings.txt"), "w", encoding="utf-8") as f:
        f.write("\n".join(findings) + "\n")


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2])
