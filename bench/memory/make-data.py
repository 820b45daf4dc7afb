#!/usr/bin/python3
"""The units and queries of the memory benchmark, from real text: the German
translations of the system's message catalogues (the .mo files below
/usr/share/locale/de, read as msgunfmt reads them), topped up with the
translations of the other languages' catalogues.

make-data.py FOLDER writes FOLDER/units.tsv (SOURCE<TAB>TARGET, one unit a
line, shuffled so that the first N lines are a memory of N units, the German
ones first) and FOLDER/queries.txt (1,000 texts: 700 held out of the memory,
300 units of it with one to three words changed, of which the held-out ones
have 300 with words changed too)."""
import gettext, glob, os, random, sys

def catalogue(path):
    try:
        with open(path, 'rb') as f:
            return gettext.GNUTranslations(f)._catalog
    except Exception:
        return {}

def clean(text):
    # The context of a message stands before an EOT in the catalogue's key.
    text = text.split('\x04', 1)[-1]
    text = ''.join(c for c in text if c >= ' ' or c in '\t\n')
    return ' '.join(text.replace('\t', ' ').split())

folder = sys.argv[1]
random.seed(2026)
german = {}
for path in sorted(glob.glob('/usr/share/locale/de/LC_MESSAGES/*.mo')):
    for key, value in catalogue(path).items():
        source = clean(key[0] if isinstance(key, tuple) else key)
        target = clean(value)
        if source and target and '\x00' not in source:
            german.setdefault(source, target)
pairs = sorted(german.items())
random.shuffle(pairs)
held = pairs[:700]
units = pairs[700:]
seen = set(s for s, _ in pairs)
others = []
for path in sorted(glob.glob('/usr/share/locale/*/LC_MESSAGES/*.mo')):
    if '/locale/de/' in path:
        continue
    for key, value in catalogue(path).items():
        source = clean(value)
        target = clean(key[0] if isinstance(key, tuple) else key)
        if source and target and source not in seen and len(source) < 2000:
            seen.add(source)
            others.append((source, target))
random.shuffle(others)
units += others[:1000000 - len(units)]
words = [w for s, _ in pairs[:20000] for w in s.split() if w.isalpha()]

def changed(text):
    tokens = text.split()
    for _ in range(random.randint(1, 3)):
        tokens[random.randrange(len(tokens))] = random.choice(words)
    return ' '.join(tokens)

queries = [s for s, _ in held[:400]] + [changed(s) for s, _ in held[400:]]
queries += [changed(s) for s, _ in random.sample(units[:10000], 300)]
random.shuffle(queries)
with open(os.path.join(folder, 'units.tsv'), 'w') as out:
    for source, target in units:
        out.write(source + '\t' + target + '\n')
with open(os.path.join(folder, 'queries.txt'), 'w') as out:
    for q in queries:
        out.write(q + '\n')
print(f'{len(german)} German pairs, {len(units)} units, {len(queries)} queries', file=sys.stderr)
