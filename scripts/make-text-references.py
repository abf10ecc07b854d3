#!/usr/bin/python3
"""Regenerates the text references of the metafile tests: every metafile under tests/samples
that has text records and that both the viewer and Debian's office suite read is rendered by
the office suite (headless, through its graphic filters, at 96 dpi) three times: as it is,
without its text records, and with its text on a transparent background.  Kept under
tests/data/metafile-text/: NAME.png (the rendering as it is, on white) and NAME.ink.png (the
glyphs' ink: where the last two differ and the rendering as it is shows the clear text).  NAME is the sample's path with '/' as '_'.

Needs the build tree (bash scripts/build.sh release) and, only here, the office suite:
    apt-get install --no-install-recommends libreoffice-draw python3-uno
    /usr/bin/python3 scripts/make-text-references.py
The test command does not need them: it reads the PNGs kept in the repository."""
import os
import shutil
import subprocess
import sys
import tempfile
import time

import uno
from com.sun.star.beans import PropertyValue

HERE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SAMPLES = os.path.join(HERE, "tests", "samples")
OUT = os.path.join(HERE, "tests", "data", "metafile-text")
TOOL = os.path.join(HERE, "build", "tools", "metafile-text-variants", "metafile-text-variants")
PIPE = "mirelune_text_references"


def prop(name, value):
    p = PropertyValue()
    p.Name = name
    p.Value = value
    return p


def start_office(profile):
    office = subprocess.Popen(["soffice", "--headless", "--invisible", "--norestore", "--nologo",
                               "-env:UserInstallation=" + uno.systemPathToFileUrl(profile),
                               "--accept=pipe,name=%s;urp;" % PIPE],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    local = uno.getComponentContext()
    resolver = local.ServiceManager.createInstanceWithContext("com.sun.star.bridge.UnoUrlResolver", local)
    for _ in range(120):
        try:
            ctx = resolver.resolve("uno:pipe,name=%s;urp;StarOffice.ComponentContext" % PIPE)
            return office, ctx.ServiceManager.createInstanceWithContext("com.sun.star.graphic.GraphicProvider", ctx)
        except Exception:
            time.sleep(0.5)
    office.kill()
    sys.exit("the office suite did not start")


def render(provider, source, png):
    graphic = provider.queryGraphic((prop("URL", uno.systemPathToFileUrl(source)),))
    if graphic is None:
        return False
    provider.storeGraphic(graphic, (prop("URL", uno.systemPathToFileUrl(png)), prop("MimeType", "image/png")))
    return os.path.exists(png)


def samples():
    for root, _, files in os.walk(SAMPLES):
        for f in sorted(files):
            if f.lower().endswith((".wmf", ".emf")):
                yield os.path.join(root, f)


def main():
    if not os.path.exists(TOOL):
        sys.exit("build the tree first: bash scripts/build.sh release")
    os.makedirs(OUT, exist_ok=True)
    scratch = tempfile.mkdtemp(prefix="mirelune-text-references-")
    office, provider = start_office(os.path.join(scratch, "profile"))
    kept = 0
    try:
        for path in sorted(samples()):
            rel = os.path.relpath(path, SAMPLES)
            name = rel.replace("/", "_")
            without, clear = os.path.join(scratch, "without" + name[-4:]), os.path.join(scratch, "clear" + name[-4:])
            made = subprocess.run([TOOL, "variants", path, without, clear], capture_output=True, text=True)
            if made.returncode != 0 or int(made.stdout.strip() or 0) == 0:
                continue  # no text, or records that do not walk to their end
            pngs = [os.path.join(scratch, k + ".png") for k in ("full", "without", "clear")]
            for p in pngs:
                if os.path.exists(p):
                    os.remove(p)
            if not all(render(provider, s, p) for s, p in zip((path, without, clear), pngs)):
                print("office suite fails:", rel)
                continue
            subprocess.run([TOOL, "flatten", pngs[0], os.path.join(OUT, name + ".png")], check=True)
            subprocess.run([TOOL, "ink", pngs[2], pngs[1], pngs[0], os.path.join(OUT, name + ".ink.png")], check=True)
            kept += 1
            print("kept", rel)
    finally:
        office.terminate()
        office.wait(30)
        shutil.rmtree(scratch, ignore_errors=True)
    print(kept, "references in", OUT)


if __name__ == "__main__":
    main()
