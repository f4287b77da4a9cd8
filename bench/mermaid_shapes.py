#!/usr/bin/env python3
"""Renders every Mermaid diagram of a published Markdown tree with Mermaid
itself in headless Chromium and prints each one's size in pixels and the
ratio of its longer side to its shorter.  Mermaid is not a Debian package:
fetch it with npm (`npm pack mermaid` and unpack it) and name its
dist/mermaid.min.js.

  mermaid_shapes.py --mermaid package/dist/mermaid.min.js md-folder/
"""

import argparse
import json
import os
import re
import shutil
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tools"))
from browser import Browser  # noqa: E402

BLOCK = re.compile(r"```mermaid\n(.*?)\n```", re.S)


def main():
    p = argparse.ArgumentParser(description=__doc__)
    p.add_argument("--mermaid", required=True)
    p.add_argument("folder")
    a = p.parse_args()
    with tempfile.TemporaryDirectory() as work, Browser() as b:
        shutil.copy(a.mermaid, os.path.join(work, "mermaid.min.js"))
        page = os.path.join(work, "render.html")
        with open(page, "w") as f:
            f.write("<!DOCTYPE html><html><body><div id=out></div><script src=mermaid.min.js></script>"
                    "<script>mermaid.initialize({startOnLoad: false, maxTextSize: 10000000, "
                    "maxEdges: 100000});</script></body></html>")
        b.open("file://" + page)
        worst = 0.0
        for root, _, files in os.walk(a.folder):
            for name in sorted(files):
                if not name.endswith(".md"):
                    continue
                path = os.path.join(root, name)
                with open(path, encoding="utf-8") as f:
                    blocks = BLOCK.findall(f.read())
                for n, text in enumerate(blocks):
                    size = b.evaluate("""mermaid.render('d%d', %s).then(r => {
                        const out = document.getElementById('out');
                        out.innerHTML = r.svg;
                        const box = out.querySelector('svg').getBBox();
                        return [Math.round(box.width), Math.round(box.height)];
                    })""" % (n, json.dumps(text)))
                    ratio = max(size) / max(1, min(size))
                    worst = max(worst, ratio)
                    print("%-40s %3d boxes %6d x %6d px  %5.1f" % (
                        os.path.relpath(path, a.folder) + ("#%d" % n if len(blocks) > 1 else ""),
                        text.count(" {\n"), size[0], size[1], ratio))
        print("longest side over shortest, worst: %.1f" % worst)


if __name__ == "__main__":
    main()
