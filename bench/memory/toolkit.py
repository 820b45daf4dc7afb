#!/usr/bin/python3
"""Translate Toolkit's matcher on the memory benchmark's units and queries:
toolkit.py UNITS.tsv QUERIES.txt N [QUERIES] builds
translate.search.match.matcher over the first N units (at most 5
candidates, similarity 75 or more, its other settings as shipped) and times
its matches() for each query (the first QUERIES of them, all unless given)."""
import logging, sys, time
logging.disable(logging.WARNING)
from translate.search import match
from translate.storage import base, po

# Two candidates of the same similarity make the matcher's heap compare the
# units themselves, which it cannot (TypeError); any order will do for them.
base.TranslationUnit.__lt__ = lambda a, b: id(a) < id(b)

units_path, queries_path, n = sys.argv[1], sys.argv[2], int(sys.argv[3])
store = po.pofile()
with open(units_path) as f:
    for i, line in enumerate(f):
        if i >= n:
            break
        source, _, target = line.rstrip('\n').partition('\t')
        unit = store.addsourceunit(source)
        unit.target = target
queries = [q.rstrip('\n') for q in open(queries_path)]
if len(sys.argv) > 4:
    queries = queries[:int(sys.argv[4])]
start = time.perf_counter()
matcher = match.matcher(store, max_candidates=5, min_similarity=75)
built = time.perf_counter() - start
times = []
found = 0
for q in queries:
    begin = time.perf_counter()
    found += bool(matcher.matches(q))
    times.append((time.perf_counter() - begin) * 1000)
times.sort()
print(f"| {n} | {built * 1000:.0f} ms | {sum(times) / len(times):.1f} ms | "
      f"{times[len(times) * 95 // 100]:.1f} ms | {found} of {len(queries)} |")
