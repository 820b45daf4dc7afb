#!/usr/bin/python3
"""A TMX file of about SIZE MB (default 1000) from the benchmark's units, each
repeated with its round's number so that every unit is new:
big-tmx.py UNITS.tsv OUT.tmx [SIZE]."""
import sys
from xml.sax.saxutils import escape

units_path, out_path = sys.argv[1], sys.argv[2]
limit = int(sys.argv[3]) * 1000000 if len(sys.argv) > 3 else 1000000000
units = [line.rstrip('\n').partition('\t') for line in open(units_path)]
written = 0
with open(out_path, 'w') as out:
    out.write('<?xml version="1.0" encoding="UTF-8"?>\n<tmx version="1.4"><header srclang="en" '
              'creationtool="bench" creationtoolversion="1" segtype="sentence" o-tmf="x" '
              'adminlang="en" datatype="plaintext"/><body>\n')
    round = 0
    while written < limit:
        round += 1
        for source, _, target in units:
            line = (f'<tu><tuv xml:lang="en"><seg>{escape(source)} ({round})</seg></tuv>'
                    f'<tuv xml:lang="de"><seg>{escape(target)} ({round})</seg></tuv></tu>\n')
            out.write(line)
            written += len(line.encode())
            if written >= limit:
                break
    out.write('</body></tmx>\n')
