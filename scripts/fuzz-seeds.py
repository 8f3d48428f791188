#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets from the shipped content.

    scripts/fuzz-seeds.py SOURCE_DIR OUT_DIR

OUT_DIR/<target>/ gets one file per seed; tests/fuzz/seeds/<target>/ (hand-made seeds, e.g.
saves) are added as they are.
"""
import json
import pathlib
import shutil
import sys


def main():
    src, out = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
    content = src / "content"
    if out.exists():
        shutil.rmtree(out)
    corpora = {t: [] for t in ("tables", "save_record", "encrypt", "content", "fsm", "plugin_config", "dialog_id")}

    prefixed = []  # (target, first byte, file): the byte picks what the target reads the file as
    tables = ["LevelCfg", "LevelNameCfg", "BagItemCfg", "BagItemCombineCfg", "TipCfg", "AnswerCfg", "AchievementCfg"]
    for f in sorted((content / "Configs").glob("*.json")):
        stem = f.name[: -len(".json")]
        prefixed.append(("tables", tables.index(stem) if stem in tables else 7, f))
    for f in sorted(content.rglob("*.scene.json")):
        prefixed.append(("content", ord("S"), f))
    for f in sorted(content.rglob("*.template.json")):
        prefixed.append(("content", ord("T"), f))
    corpora["plugin_config"] += sorted((src / "content-src" / "plugin").glob("*.json"))
    corpora["encrypt"] += sorted(content.glob("*.bytes"))
    fsms = []
    for scene in sorted(content.rglob("*.scene.json")) + sorted(content.rglob("*.template.json")):
        def walk(node):
            if isinstance(node, dict):
                if node.get("type") == "Fsm" and isinstance(node.get("fields"), dict):
                    fsms.append(json.dumps(node["fields"]).encode())
                for v in node.values():
                    walk(v)
            elif isinstance(node, list):
                for v in node:
                    walk(v)
        walk(json.loads(scene.read_text(encoding="utf-8")))

    for target, files in corpora.items():
        d = out / target
        d.mkdir(parents=True)
        for i, f in enumerate(files):
            shutil.copyfile(f, d / ("%03d-%s" % (i, f.name)))
        own = src / "tests" / "fuzz" / "seeds" / target
        if own.is_dir():
            for f in sorted(own.iterdir()):
                shutil.copyfile(f, d / ("own-" + f.name))
    for i, (target, first, f) in enumerate(prefixed):
        (out / target / ("%03d-%s" % (i, f.name))).write_bytes(bytes([first]) + f.read_bytes())
    for i, text in enumerate(fsms):
        (out / "fsm" / ("%03d.json" % i)).write_bytes(text)
    for i, text in enumerate((b"0", b"1", b" 2 ", b"+3", b"-1", b"2147483648", b"x")):
        (out / "dialog_id" / ("%03d" % i)).write_bytes(text)


if __name__ == "__main__":
    main()
