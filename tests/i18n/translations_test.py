#!/usr/bin/env python3
"""The committed .ts files against the sources: lupdate is run over the
sources into copies of them, so translations are kept. Fails when a text of
the sources is missing from a committed file (it is stale), when a file holds
a text the sources no longer have, or when a message is left unfinished
(a plural with any of its forms empty).
Usage: translations_test.py SOURCE_ROOT [LUPDATE]"""
import os
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET


def messages(path):
    """(context, source, comment) -> (translation, type) of every message."""
    out = {}
    for ctx in ET.parse(path).getroot().iter("context"):
        name = ctx.findtext("name")
        for m in ctx.iter("message"):
            tr = m.find("translation")
            key = (name, m.findtext("source"), m.findtext("comment") or "")
            # A plural's text is its forms: one left empty leaves the whole empty.
            forms = [f.text or "" for f in tr.iter("numerusform")]
            text = ("|".join(forms) if all(forms) else "") if forms else (tr.text or "")
            out[key] = (text, tr.get("type", ""))
    return out


def main():
    root = sys.argv[1]
    env = dict(os.environ)
    if len(sys.argv) > 2:
        env["LUPDATE"] = sys.argv[2]
    failures = []
    with tempfile.TemporaryDirectory() as tmp:
        for lang in ("ru", "en"):
            shutil.copy(os.path.join(root, "translations", f"buzzpanel_{lang}.ts"), tmp)
        subprocess.run(["bash", os.path.join(root, "scripts", "update-translations.sh"), tmp],
                       check=True, env=env)
        for lang in ("ru", "en"):
            name = f"buzzpanel_{lang}.ts"
            committed = messages(os.path.join(root, "translations", name))
            fresh = messages(os.path.join(tmp, name))
            for key in sorted(fresh.keys() - committed.keys()):
                failures.append(f"{name}: not in the committed file (run "
                                f"scripts/update-translations.sh): {key[0]}: {key[1]!r}")
            for key in sorted(committed.keys() - fresh.keys()):
                failures.append(f"{name}: no longer in the sources: {key[0]}: {key[1]!r}")
            for key, (text, kind) in sorted(fresh.items()):
                if kind in ("unfinished", "vanished", "obsolete") or not text:
                    failures.append(f"{name}: {kind or 'empty'}: {key[0]}: {key[1]!r}")
            print(f"{name}: {len(fresh)} messages")
    for f in failures:
        print(f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
