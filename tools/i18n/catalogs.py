#!/usr/bin/env python3
"""The game's message catalogs (assets/po/: thistledown.pot and one LANG.po a language).

  catalogs.py extract [ROOT]   writes assets/po/thistledown.pot from every text a player reads:
                               the Text components of the scenes and templates, the house ads,
                               and the literals the code passes to Tr, TrC, TrN, N_, NC_,
                               SetText, SetPlural and ShowNotice
  catalogs.py check [ROOT]     fails (exit 1, one line a fault) when the .pot is out of date, a
                               .po misses or fuzzes a text, has one the game no longer shows,
                               or changes a text's {places}; and when code sets a Text's `text`
                               to a bare literal the catalogs cannot see

A new text needs nothing but English: run `extract`, then `msgmerge --update assets/po/LANG.po
assets/po/thistledown.pot` for each language and translate the new entries.
"""
import json
import re
import sys
from pathlib import Path

POT = "assets/po/thistledown.pot"
HEADER = '''# The texts of Thistledown that a player reads. Made by tools/i18n/catalogs.py extract.
msgid ""
msgstr ""
"Project-Id-Version: thistledown\\n"
"MIME-Version: 1.0\\n"
"Content-Type: text/plain; charset=UTF-8\\n"
"Content-Transfer-Encoding: 8bit\\n"
"Plural-Forms: nplurals=2; plural=(n != 1);\\n"
'''

# A C++ string literal (no raw strings in the marked calls).
LIT = r'"((?:[^"\\\n]|\\.)*)"'
CALLS = [
    (re.compile(r'\b(?:Tr|N_|SetText|ShowNotice)\(\s*' + LIT), lambda m: ("", m.group(1), None)),
    (re.compile(r'\b(?:TrC|NC_)\(\s*' + LIT + r'\s*,\s*' + LIT), lambda m: (m.group(1), m.group(2), None)),
    (re.compile(r'\b(?:TrN|SetPlural)\(\s*' + LIT + r'\s*,\s*' + LIT), lambda m: ("", m.group(1), m.group(2))),
]
BARE = re.compile(r'(?:->|\.)text\s*=\s*[^;]*?"((?:[^"\\\n]|\\.)*[A-Za-z](?:[^"\\\n]|\\.)*)"')
PLACE = re.compile(r"\{[A-Za-z_][A-Za-z0-9_]*\}")


def unescape(s):
    return bytes(s, "utf-8").decode("unicode_escape").encode("latin-1").decode("utf-8")


def readable(text):
    """A text worth translating: it has a word once its {places} are taken out, or places with
    punctuation between them ("{option}: {value}", which some languages space differently)."""
    rest = PLACE.sub("", text)
    return re.search(r"[^\W\d_]{2}", rest) is not None or (rest != text and rest.strip() != "")


def extract(root):
    """{(context, msgid): {"plural": str or None, "refs": [..]}} in a stable order."""
    found = {}

    def add(ctx, msgid, plural, ref):
        if not readable(msgid):
            return
        e = found.setdefault((ctx, msgid), {"plural": plural, "refs": []})
        if plural and not e["plural"]:
            e["plural"] = plural
        if ref not in e["refs"]:
            e["refs"].append(ref)

    def walk(node, ref):
        if isinstance(node, dict):
            if node.get("type") == "Text" and isinstance(node.get("fields"), dict):
                f = node["fields"]
                if isinstance(f.get("text"), str):
                    add(f.get("context", ""), f["text"], None, ref)
            if node.get("type") == "OptionButton" and isinstance(node.get("fields"), dict):
                f = node["fields"]
                if isinstance(f.get("caption"), str):
                    add("", f["caption"], None, ref)
                for n in f.get("names") or declared.get(f.get("option"), []):
                    if isinstance(n, str):
                        add("", n, None, ref)
            for v in node.values():
                walk(v, ref)
        elif isinstance(node, list):
            for v in node:
                walk(v, ref)

    # The player's options as the game declares them; a value without a name of its own shows
    # capitalised ("on" -> "On").
    declared = {}
    register = root / "game/Register.cpp"
    if register.exists():
        for m in re.finditer(r'Declare\(\s*"(\w+)"\s*,\s*\{([^}]*)\}', register.read_text(encoding="utf-8")):
            declared[m.group(1)] = [v[:1].upper() + v[1:] for v in re.findall(LIT, m.group(2))]
    for folder in ("assets/scenes", "assets/templates"):
        for f in sorted((root / folder).glob("*.json")):
            walk(json.loads(f.read_text(encoding="utf-8")), f.relative_to(root).as_posix())
    ads = root / "assets/ads.json"
    if ads.exists():
        doc = json.loads(ads.read_text(encoding="utf-8"))
        for kind in ("banners", "interstitials"):
            for c in doc.get(kind, []):
                for key in ("title", "text"):
                    if isinstance(c.get(key), str):
                        add("", c[key], None, "assets/ads.json")
    for folder in ("app", "engine", "game"):
        for f in sorted((root / folder).rglob("*")):
            if f.suffix not in (".cpp", ".h") or f.name == "Catalog.h":
                continue
            src = f.read_text(encoding="utf-8")
            ref = f.relative_to(root).as_posix()
            for pattern, parts in CALLS:
                for m in pattern.finditer(src):
                    ctx, msgid, plural = parts(m)
                    add(unescape(ctx), unescape(msgid), unescape(plural) if plural else None, ref)
    return found


def quote(s):
    s = s.replace("\\", "\\\\").replace('"', '\\"').replace("\n", "\\n").replace("\t", "\\t")
    return '"' + s + '"'


def pot_text(found):
    out = [HEADER]
    for (ctx, msgid), e in sorted(found.items(), key=lambda kv: (kv[1]["refs"][0], kv[0][1], kv[0][0])):
        out.append("")
        out.append("#: " + " ".join(e["refs"]))
        if PLACE.search(msgid):
            out.append("#. {name} places are filled by the game; keep them as they are")
        if ctx:
            out.append("msgctxt " + quote(ctx))
        out.append("msgid " + quote(msgid))
        if e["plural"]:
            out.append("msgid_plural " + quote(e["plural"]))
            out.append('msgstr[0] ""')
            out.append('msgstr[1] ""')
        else:
            out.append('msgstr ""')
    return "\n".join(out) + "\n"


def read_po(path):
    """{(context, msgid): {"strs": [..], "fuzzy": bool}}: the parts the checks need (the game's
    own reader is the strict one; its tests cover the format)."""
    entries, cur, last, fuzzy = {}, None, None, False

    def close():
        nonlocal cur
        if cur and cur.get("id") is not None:
            key = (cur.get("ctx", ""), cur["id"])
            if key != ("", ""):
                entries[key] = {"strs": cur.get("strs", []), "fuzzy": cur["fuzzy"], "plural": cur.get("plural")}
        cur = None

    for raw in path.read_text(encoding="utf-8").splitlines():
        line = raw.strip()
        if line.startswith("#,"):
            close()
            fuzzy = "fuzzy" in [f.strip() for f in line[2:].split(",")]
            continue
        if not line or line.startswith("#"):
            continue
        m = re.match(r'^(msgctxt|msgid_plural|msgid|msgstr(?:\[\d+\])?)\s+"(.*)"$', line)
        if m:
            kw, val = m.group(1), unescape(m.group(2))
            if kw in ("msgctxt", "msgid") and cur and (kw == "msgctxt" or "id" in cur):
                close()
            if cur is None:
                cur = {"fuzzy": fuzzy}
                fuzzy = False
            if kw == "msgctxt":
                cur["ctx"] = val
            elif kw == "msgid":
                cur["id"] = val
            elif kw == "msgid_plural":
                cur["plural"] = val
            else:
                cur.setdefault("strs", []).append(val)
            last = kw
        elif line.startswith('"') and cur is not None and last:
            val = unescape(line[1:-1])
            if last == "msgctxt":
                cur["ctx"] += val
            elif last == "msgid":
                cur["id"] += val
            elif last == "msgid_plural":
                cur["plural"] += val
            else:
                cur["strs"][-1] += val
    close()
    return entries


def check(root):
    faults = []
    found = extract(root)
    pot = root / POT
    if not pot.exists() or pot.read_text(encoding="utf-8") != pot_text(found):
        faults.append(f"{POT}: out of date with the game's texts; run tools/i18n/catalogs.py extract")
    for folder in ("app", "engine", "game"):
        for f in sorted((root / folder).rglob("*")):
            if f.suffix not in (".cpp", ".h"):
                continue
            for n, line in enumerate(f.read_text(encoding="utf-8").splitlines(), 1):
                for m in BARE.finditer(line):
                    if readable(unescape(m.group(1))) and "N_(" not in line and "NC_(" not in line:
                        faults.append(f"{f.relative_to(root)}:{n}: a Text set to \"{m.group(1)}\" the catalogs cannot see; "
                                      "wrap it in N_() or use SetText()")
    pos = sorted((root / "assets/po").glob("*.po"))
    if len(pos) < 2:
        faults.append("assets/po: fewer than two languages besides English")
    for po in pos:
        rel = po.relative_to(root).as_posix()
        entries = read_po(po)
        for key, e in found.items():
            name = (f"[{key[0]}] " if key[0] else "") + key[1]
            t = entries.get(key)
            if t is None:
                faults.append(f"{rel}: no entry for \"{name}\"")
                continue
            if t["fuzzy"]:
                faults.append(f"{rel}: \"{name}\" is marked fuzzy")
            if not t["strs"] or any(s == "" for s in t["strs"]):
                faults.append(f"{rel}: \"{name}\" is not translated")
                continue
            if bool(e["plural"]) != (t.get("plural") is not None):
                faults.append(f"{rel}: \"{name}\" must {'have' if e['plural'] else 'not have'} plural forms")
            want = sorted(set(PLACE.findall(key[1] + (e["plural"] or ""))))
            for s in t["strs"]:
                if sorted(set(PLACE.findall(s))) != want:
                    faults.append(f"{rel}: \"{name}\": the translation \"{s}\" must keep the places {' '.join(want) or '(none)'}")
        for key in entries:
            if key not in found:
                faults.append(f"{rel}: \"{key[1]}\" is no longer a text of the game; remove it")
    for f in faults:
        print(f, file=sys.stderr)
    return 1 if faults else 0


def main(argv):
    if len(argv) not in (2, 3) or argv[1] not in ("extract", "check"):
        print(__doc__, file=sys.stderr)
        return 2
    root = Path(argv[2]) if len(argv) == 3 else Path(__file__).resolve().parents[2]
    if argv[1] == "extract":
        (root / POT).parent.mkdir(parents=True, exist_ok=True)
        (root / POT).write_text(pot_text(extract(root)), encoding="utf-8")
        return 0
    return check(root)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
