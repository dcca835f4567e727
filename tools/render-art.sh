#!/usr/bin/env bash
# Re-creates app/art/*.ico and app/art/preview.png from the SVG sources in app/art/src/.
# The build only embeds the committed results, so this runs only when a source changes.
#
# A picture may have one source per size class, named <source>-<N>.svg for a drawing made on an
# N-pixel grid. Each icon size is drawn from the source of the largest N not above it, so a hand-
# tuned 16/20/24 drawing is never scaled up into blurred half-pixel edges.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

# librsvg draws the pictures; the DejaVu font draws the preview's labels.
missing=()
command -v rsvg-convert >/dev/null || missing+=(librsvg2-bin)
[ -e /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf ] || missing+=(fonts-dejavu-core)
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq "${missing[@]}" >/dev/null
fi

# Debian's own interpreter: only the standard library is needed, and a pyenv shim may hide it.
python=/usr/bin/python3
[ -x "$python" ] || python=python3

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"$python" - "$root/app/art" "$work" <<'PY'
import os
import re
import struct
import subprocess
import sys
import zlib

art, work = sys.argv[1], sys.argv[2]
src = os.path.join(art, "src")

PICTURE_SIZES = [16, 20, 24, 32, 40, 48, 64]
# The sizes each picture is shown at (ui/controls/Artwork.cpp): a tab's is 16 pixels at 96 DPI,
# 64 at 384 DPI; a ribbon command's is 32 at 96 DPI and never smaller, so it has no small drawing.
TAB_SIZES = PICTURE_SIZES
COMMAND_SIZES = [32, 40, 48, 64]
# (icon file, source name, sizes). The ribbon's application button and the folder-edit glyph are
# the same drawings as the program icon and the Test command, so they share the sources.
ICONS = [
    ("windows", "windows", TAB_SIZES),
    ("defaults", "defaults", COMMAND_SIZES),
    ("website", "website", COMMAND_SIZES),
    ("test", "test", COMMAND_SIZES),
    ("save", "save", COMMAND_SIZES),
    ("donate", "donate", COMMAND_SIZES),
    ("office", "office", TAB_SIZES),
    ("about", "about", COMMAND_SIZES),
    ("email", "email", COMMAND_SIZES),
    ("forums", "forums", COMMAND_SIZES),
    ("exit", "exit", COMMAND_SIZES),
    ("options", "options", TAB_SIZES),
    ("folder", "test", [16, 20, 24, 32]),
    ("appbutton", "lumendock", [32, 40, 48, 64]),
    ("lumendock", "lumendock", PICTURE_SIZES + [256]),
]
# Windows XP reads only uncompressed entries; Vista and later also take PNG, which keeps the
# large entries small. The 64-pixel pictures serve only 192 DPI, where XP falls back to the
# 48-pixel ones (ui/controls/Artwork.cpp); every size up to 48 stays readable on XP.
PNG_FROM = 64


def source_for(name, size):
    grids = sorted(
        int(m.group(1))
        for f in os.listdir(src)
        if (m := re.fullmatch(re.escape(name) + r"-(\d+)\.svg", f))
    )
    if not grids:
        sys.exit(f"render-art: no source for {name} in {src}")
    fitting = [g for g in grids if g <= size] or grids[:1]
    return os.path.join(src, f"{name}-{fitting[-1]}.svg")


def rsvg(svg_path, out, size=None):
    args = ["rsvg-convert", "-f", "png", "-o", out]
    if size:
        args[1:1] = ["-w", str(size), "-h", str(size)]
    subprocess.run(args + [svg_path], check=True)


def read_png(path):
    """Decodes the 8-bit RGBA, non-interlaced PNGs that rsvg-convert writes: rows of RGBA tuples."""
    data = open(path, "rb").read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", path
    pos, idat, ihdr = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos : pos + 8])
        body = data[pos + 8 : pos + 8 + length]
        if kind == b"IHDR":
            ihdr = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    width, height, depth, colour, _, _, interlace = ihdr
    if (depth, colour, interlace) != (8, 6, 0):
        sys.exit(f"render-art: {path} is not 8-bit RGBA")
    raw = zlib.decompress(idat)
    stride, rows, prior = width * 4, [], bytearray(width * 4)
    for y in range(height):
        at = y * (stride + 1)
        kind, row = raw[at], bytearray(raw[at + 1 : at + 1 + stride])
        for i in range(stride):
            a = row[i - 4] if i >= 4 else 0
            b = prior[i]
            c = prior[i - 4] if i >= 4 else 0
            if kind == 1:
                row[i] = (row[i] + a) & 255
            elif kind == 2:
                row[i] = (row[i] + b) & 255
            elif kind == 3:
                row[i] = (row[i] + ((a + b) >> 1)) & 255
            elif kind == 4:
                pa, pb, pc = abs(b - c), abs(a - c), abs(a + b - 2 * c)
                row[i] = (row[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append([tuple(row[x * 4 : x * 4 + 4]) for x in range(width)])
        prior = row
    return rows


def png_bytes(rows, alpha=True):
    width, height = len(rows[0]), len(rows)
    raw = bytearray()
    for row in rows:
        raw.append(0)
        for px in row:
            raw.extend(px if alpha else px[:3])

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    header = struct.pack(">IIBBBBB", width, height, 8, 6 if alpha else 2, 0, 0, 0)
    return (
        b"\x89PNG\r\n\x1a\n"
        + chunk(b"IHDR", header)
        + chunk(b"IDAT", zlib.compress(bytes(raw), 9))
        + chunk(b"IEND", b"")
    )


def dib_bytes(rows):
    """A 32-bit BGRA DIB with its AND mask, as an .ico entry: bottom-up, height doubled."""
    size = len(rows)
    mask_stride = (size + 31) // 32 * 4
    colour, mask = bytearray(), bytearray()
    for row in reversed(rows):
        bits = bytearray(mask_stride)
        for x, (r, g, b, a) in enumerate(row):
            colour.extend((b, g, r, a) if a else (0, 0, 0, 0))
            if not a:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask.extend(bits)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, len(colour) + len(mask), 0, 0, 0, 0)
    return header + bytes(colour) + bytes(mask)


def ico_bytes(images):
    entries, blobs = b"", b""
    offset = 6 + 16 * len(images)
    for size, rows in images:
        blob = png_bytes(rows) if size >= PNG_FROM else dib_bytes(rows)
        dim = size if size < 256 else 0
        entries += struct.pack("<BBBBHHII", dim, dim, 0, 0, 1, 32, len(blob), offset)
        blobs += blob
        offset += len(blob)
    return struct.pack("<HHH", 0, 1, len(images)) + entries + blobs


rendered = {}
for icon, name, sizes in ICONS:
    images = []
    for size in sizes:
        key = (name, size)
        if key not in rendered:
            out = os.path.join(work, f"{name}-{size}.png")
            rsvg(source_for(name, size), out, size)
            rendered[key] = read_png(out)
        images.append((size, rendered[key]))
    with open(os.path.join(art, f"{icon}.ico"), "wb") as f:
        f.write(ico_bytes(images))

# The contact sheet: each picture at every size on white and on mid-grey, then its 16/20/24/32
# drawings magnified four times (one square per pixel) so that edges can be judged.
WHITE, GREY, LINE = (255, 255, 255), (128, 128, 128), (200, 200, 200)
ZOOM, ZOOMED = 4, [16, 20, 24, 32]
PAD, LABEL_W = 8, 96


def label(text, name):
    svg = os.path.join(work, f"label-{name}.svg")
    with open(svg, "w") as f:
        f.write(
            '<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="16">'
            '<text x="0" y="12" font-family="DejaVu Sans" font-size="11" fill="#202020">%s</text>'
            "</svg>" % (LABEL_W - PAD, text)
        )
    png = svg[:-4] + ".png"
    rsvg(svg, png)
    return read_png(png)


def blank(width, height, colour):
    return [[colour] * width for _ in range(height)]


def paste(canvas, rows, left, top, zoom=1):
    for y, row in enumerate(rows):
        for x, (r, g, b, a) in enumerate(row):
            if not a:
                continue
            for dy in range(zoom):
                line = canvas[top + y * zoom + dy]
                for dx in range(zoom):
                    br, bg, bb = line[left + x * zoom + dx]
                    line[left + x * zoom + dx] = (
                        (r * a + br * (255 - a) + 127) // 255,
                        (g * a + bg * (255 - a) + 127) // 255,
                        (b * a + bb * (255 - a) + 127) // 255,
                    )


def fill(canvas, left, top, width, height, colour):
    for y in range(top, top + height):
        canvas[y][left : left + width] = [colour] * width


panel_w = sum(s + PAD for s in PICTURE_SIZES) + PAD
zoom_w = sum(s * ZOOM + PAD for s in ZOOMED) + PAD
row_h = max(max(PICTURE_SIZES), max(ZOOMED) * ZOOM) + 2 * PAD
big = [(icon, name) for icon, name, sizes in ICONS if 256 in sizes]
width = LABEL_W + 2 * panel_w + zoom_w
height = len(ICONS) * row_h + len(big) * (256 + 2 * PAD)
sheet = blank(width, height, WHITE)
top = 0
for icon, name, sizes in ICONS:
    paste(sheet, label(icon, icon), PAD, top + PAD)
    fill(sheet, LABEL_W + panel_w, top, panel_w, row_h, GREY)
    for panel in range(2):
        left = LABEL_W + panel * panel_w + PAD
        for size in PICTURE_SIZES:
            if size in sizes:
                paste(sheet, rendered[(name, size)], left, top + (row_h - size) // 2)
            left += size + PAD
    left = LABEL_W + 2 * panel_w + PAD
    for size in ZOOMED:
        if size in sizes:
            paste(sheet, rendered[(name, size)], left, top + PAD, ZOOM)
        left += size * ZOOM + PAD
    top += row_h
    fill(sheet, 0, top - 1, width, 1, LINE)
for icon, name in big:
    paste(sheet, label(f"{icon} 256", f"{icon}-256"), PAD, top + PAD)
    fill(sheet, LABEL_W + 256 + 2 * PAD, top, 256 + 2 * PAD, 256 + 2 * PAD, GREY)
    paste(sheet, rendered[(name, 256)], LABEL_W + PAD, top + PAD)
    paste(sheet, rendered[(name, 256)], LABEL_W + 256 + 3 * PAD, top + PAD)
    top += 256 + 2 * PAD
with open(os.path.join(art, "preview.png"), "wb") as f:
    f.write(png_bytes(sheet, alpha=False))
PY
echo "Rendered app/art/*.ico and app/art/preview.png"
