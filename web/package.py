#!/usr/bin/env python3
"""Makes the web build's files.

  package.py assets SRC OUT          the assets as the page loads them (music as Ogg Vorbis when
                                     oggenc is there: a tenth of the bytes of the WAV files)
  package.py site WEB ICONS SITE     the page, manifest, icons and service worker beside the
                                     linked script, and a gzip copy of each for the server
"""
import gzip
import hashlib
import json
import shutil
import subprocess
import sys
from pathlib import Path

COMPRESSED = {".html", ".js", ".wasm", ".data", ".webmanifest", ".json"}


def assets(src: Path, out: Path) -> None:
    if out.exists():
        shutil.rmtree(out)
    shutil.copytree(src, out)
    oggenc = shutil.which("oggenc")
    if not oggenc:
        print("package.py: no oggenc (vorbis-tools): the music stays WAV", file=sys.stderr)
        return
    for wav in sorted((out / "music").glob("*.wav")):
        ogg = wav.with_suffix(".ogg")
        subprocess.run([oggenc, "--quiet", "-q", "3", "-o", str(ogg), str(wav)], check=True)
        wav.unlink()


def icons(src: Path, site: Path) -> list:
    (site / "icons").mkdir(parents=True, exist_ok=True)
    listed = []
    for png in sorted(src.glob("thistledown-*.png")):
        shutil.copy(png, site / "icons" / png.name)
    try:
        from PIL import Image
    except ImportError:
        Image = None
    biggest = max(src.glob("thistledown-*.png"), key=lambda p: int(p.stem.split("-")[-1]))
    for size in (192, 512):
        target = site / "icons" / f"thistledown-{size}.png"
        if Image is not None:
            # Pixel art: whole-pixel steps, no smoothing.
            Image.open(biggest).resize((size, size), Image.NEAREST).save(target)
    for png in sorted((site / "icons").glob("thistledown-*.png"), key=lambda p: int(p.stem.split("-")[-1])):
        size = png.stem.split("-")[-1]
        listed.append({"src": f"icons/{png.name}", "sizes": f"{size}x{size}", "type": "image/png"})
    return listed


def site(web: Path, icon_dir: Path, out: Path) -> None:
    for name in ("index.html", "page.js"):
        shutil.copy(web / name, out / name)
    manifest = {
        "name": "Thistledown",
        "short_name": "Thistledown",
        "description": "Run, jump and stomp through meadows, forests and dusk to the boss.",
        "start_url": "./",
        "scope": "./",
        "display": "fullscreen",
        "orientation": "landscape",
        "background_color": "#101a12",
        "theme_color": "#101a12",
        "icons": icons(icon_dir, out),
    }
    (out / "manifest.webmanifest").write_text(json.dumps(manifest, indent=2) + "\n")

    # The service worker keeps exactly this build's files; its name changes with their content,
    # so a new build replaces the old copy.
    files = ["./", "index.html", "page.js", "thistledown.js", "thistledown.wasm", "thistledown.data",
             "manifest.webmanifest"] + [f"icons/{p.name}" for p in sorted((out / "icons").glob("*.png"))]
    digest = hashlib.sha256()
    for f in files[1:]:
        digest.update(f.encode() + b"\0" + (out / f).read_bytes())
    sw = (web / "sw.js").read_text()
    sw = sw.replace("@VERSION@", digest.hexdigest()[:16]).replace("@FILES@", json.dumps(files))
    (out / "sw.js").write_text(sw)

    for f in out.rglob("*"):
        if f.is_file() and f.suffix in COMPRESSED:
            data = f.read_bytes()
            with open(f.with_name(f.name + ".gz"), "wb") as raw:
                with gzip.GzipFile(fileobj=raw, mode="wb", compresslevel=9, mtime=0, filename="") as gz:
                    gz.write(data)


def main() -> int:
    if len(sys.argv) == 4 and sys.argv[1] == "assets":
        assets(Path(sys.argv[2]), Path(sys.argv[3]))
    elif len(sys.argv) == 5 and sys.argv[1] == "site":
        site(Path(sys.argv[2]), Path(sys.argv[3]), Path(sys.argv[4]))
    else:
        print(__doc__, file=sys.stderr)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main())
