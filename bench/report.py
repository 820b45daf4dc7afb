"""Tables of the engine benchmark and of the peak-memory runs, for bench/run.

    report.py engine ENGINE.json   medians of bench_engine's JSON output
    report.py peak PEAK.txt        the lines bench_peak printed, one per page
"""
import json
import re
import sys

MB = 1e6

# Targets on the benchmark machine.
LOAD_PER_FLOOR = 2.5
LOAD_MBPS = 300.0
SAVE_MBPS = 400.0  # on the 10 MB page
LINEARITY = 11.0
PEAK_PER_SIZE = 2.5


def verdict(ok):
    return "meets" if ok else "MISSES"


def medians(path):
    """{(benchmark, page): (milliseconds, MB/s)} from the median aggregates,
    or from the single runs when there were no repetitions."""
    with open(path, encoding="utf-8") as f:
        runs = json.load(f)["benchmarks"]
    aggregated = any(r.get("run_type") == "aggregate" for r in runs)
    table = {}
    for r in runs:
        if aggregated and r.get("aggregate_name") != "median":
            continue
        what, page = r["run_name"].split("/")[:2]
        table[(what, page)] = (r["real_time"], r["bytes_per_second"] / MB)
    return table


def engine(path):
    table = medians(path)
    pages = list(dict.fromkeys(page for _, page in table))
    print("| page | floor MB/s | load MB/s | load ms | load/floor | read ms | prepare ms "
          "| extract ms | Save MB/s | SaveToBytes MB/s |")
    print("|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|")
    findings = []
    for page in pages:
        def get(what):
            return table.get((what, page), (float("nan"), float("nan")))
        floor_ms, floor_rate = get("Floor")
        load_ms, load_rate = get("Load")
        save_rate = get("Save")[1]
        ratio = load_ms / floor_ms
        print(f"| {page} | {floor_rate:.0f} | {load_rate:.0f} | {load_ms:.1f} | {ratio:.2f} "
              f"| {get('Read')[0]:.1f} | {get('Prepare')[0]:.1f} | {get('Extract')[0]:.1f} "
              f"| {save_rate:.0f} | {get('SaveToBytes')[1]:.0f} |")
        findings.append(f"{page}: load/floor {ratio:.2f} (target <= {LOAD_PER_FLOOR:g}: "
                        f"{verdict(ratio <= LOAD_PER_FLOOR)}), load {load_rate:.0f} MB/s "
                        f"(>= {LOAD_MBPS:g}: {verdict(load_rate >= LOAD_MBPS)}), Save "
                        f"{save_rate:.0f} MB/s (>= {SAVE_MBPS:g}: "
                        f"{verdict(save_rate >= SAVE_MBPS)})")
    for what in ("Load", "Save", "SaveToBytes", "Floor"):
        small = table.get((what, "generated-10MB"))
        large = table.get((what, "generated-100MB"))
        if small and large:
            factor = large[0] / small[0]
            findings.append(f"linearity of {what}: the 100 MB page costs {factor:.2f}x the "
                            f"10 MB page (target <= {LINEARITY:g}: "
                            f"{verdict(factor <= LINEARITY)})")
    print()
    for line in findings:
        print("- " + line)


def peak(path):
    rows = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            fields = dict(re.findall(r"(\w+)=(\S+)", line))
            rows.append(fields)
    baseline = next((int(r["peak_kb"]) for r in rows if r["page"] == "empty"), 0)
    print("| page | size MB | lines | items | peak MB | peak/size | (peak - start)/size |")
    print("|---|---:|---:|---:|---:|---:|---:|")
    findings = []
    for r in rows:
        if r["page"] == "empty":
            continue
        size = int(r["size_bytes"])
        peak_bytes = int(r["peak_kb"]) * 1024
        ratio = peak_bytes / size
        net = (peak_bytes - baseline * 1024) / size
        print(f"| {r['page']} | {size / MB:.1f} | {r['lines']} | {r['items']} "
              f"| {peak_bytes / MB:.1f} | {ratio:.2f} | {net:.2f} |")
        if size >= 5 * MB:
            findings.append(f"{r['page']}: peak {ratio:.2f}x the document (target <= "
                            f"{PEAK_PER_SIZE:g}: {verdict(ratio <= PEAK_PER_SIZE)})")
    print()
    print(f"- a process that loads an empty file peaks at {baseline / 1024:.1f} MB "
          "(the start-up); the last column takes it off")
    for line in findings:
        print("- " + line)


if __name__ == "__main__":
    if len(sys.argv) != 3 or sys.argv[1] not in ("engine", "peak"):
        sys.exit(__doc__)
    {"engine": engine, "peak": peak}[sys.argv[1]](sys.argv[2])
