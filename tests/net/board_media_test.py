#!/usr/bin/python3
"""The board page shows the picture of the pack question the hall sees:
Debian's chromium, headless, driven by chromedriver through
python3-selenium, against lan_host on loopback with a "Своя Игра" package
whose picked question has a picture and a video. The picture is fetched
from the console's /pack/media/ route, drawn whole and scaled to fit the
window; the video gets its word; the page itself cannot reach another
question's picture.

Usage: board_media_test.py LAN_HOST [SHOT_DIR]
Exits 77 (skipped) only when chromium, chromedriver or selenium is missing.
"""
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import zipfile
import zlib

SKIP = 77
CHROMIUM = shutil.which("chromium") or "/usr/bin/chromium"
DRIVER = shutil.which("chromedriver") or "/usr/bin/chromedriver"

try:
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service
    from selenium.webdriver.common.by import By
    from selenium.webdriver.support.ui import WebDriverWait
except ImportError:
    print("SKIP: python3-selenium is not installed")
    sys.exit(SKIP)
for tool in (CHROMIUM, DRIVER):
    if not os.access(tool, os.X_OK):
        print(f"SKIP: {tool} is not installed (chromium, chromium-driver)")
        sys.exit(SKIP)

# Wider and taller than the window: the page has to scale it down.
WIDTH, HEIGHT = 1600, 1200


def fail(message):
    print("FAIL:", message)
    sys.exit(1)


def png(width, height):
    """A plain RGB PNG, a gradient, without any imaging library."""
    rows = b"".join(b"\0" + b"".join(bytes((x * 255 // width, y * 255 // height, 160))
                                      for x in range(width)) for y in range(height))

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff))
    return (b"\x89PNG\r\n\x1a\n" +
            chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


CONTENT = """<?xml version="1.0" encoding="utf-8"?>
<package name="Медиа" version="4" xmlns="http://vladimirkhil.com/ygpackage3.0.xsd">
  <rounds><round name="Первый раунд"><themes><theme name="Реки"><questions>
    <question price="100"><scenario><atom>Какая река на снимке?</atom>
      <atom type="image">@river.png</atom><atom type="video">@clip.mp4</atom></scenario>
      <right><answer>Волга</answer></right></question>
    <question price="200"><scenario><atom>А эта?</atom><atom type="image">@other.png</atom></scenario>
      <right><answer>Обь</answer></right></question>
  </questions></theme></themes></round></rounds>
</package>
"""


def main():
    args = sys.argv[1:]
    host_exe = args.pop(0)
    shots = args.pop(0) if args else None
    work = tempfile.mkdtemp(prefix="board-media-")
    siq = os.path.join(work, "media.siq")
    with zipfile.ZipFile(siq, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("content.xml", CONTENT)
        z.writestr("Images/river.png", png(WIDTH, HEIGHT))
        z.writestr("Images/other.png", png(8, 8))
        z.writestr("Video/clip.mp4", b"\0\0\0\x18ftypmp42" + bytes(64))
    stop = os.path.join(work, "stop")
    host = subprocess.Popen([host_exe, "--game", "3", "--pack", siq, "--pick", "0,0,0",
                             "--stop-file", stop], stdout=subprocess.PIPE, text=True)
    port = None
    while port is None:
        line = host.stdout.readline()
        if not line:
            fail("lan_host ended before it listened")
        if line.startswith("PORT "):
            port = int(line.split()[1])
    opts = webdriver.ChromeOptions()
    opts.binary_location = CHROMIUM
    for arg in ("--headless=new", "--no-sandbox", "--disable-gpu", "--no-first-run",
                "--disable-background-networking", "--disable-component-update",
                "--user-data-dir=" + os.path.join(work, "board"), "--window-size=1024,700"):
        opts.add_argument(arg)
    board = webdriver.Chrome(service=Service(DRIVER), options=opts)
    try:
        board.get(f"http://127.0.0.1:{port}/board")
        wait = WebDriverWait(board, 15)
        wait.until(lambda b: b.execute_script(
            "const i = document.querySelector('#pack-pictures img');"
            "return i && i.complete && i.naturalWidth > 0;"))
        src, natural, box, view = board.execute_script(
            "const i = document.querySelector('#pack-pictures img');"
            "const r = i.getBoundingClientRect();"
            "return [i.getAttribute('src'), [i.naturalWidth, i.naturalHeight],"
            " [r.left, r.top, r.width, r.height], [innerWidth, innerHeight]];")
        if src != "/pack/media/r0t0q0/0":
            fail(f"the picture comes from {src}")
        if natural != [WIDTH, HEIGHT]:
            fail(f"the picture drawn is {natural}, not the package's {WIDTH}x{HEIGHT}")
        left, top, width, height = box
        if not (left >= 0 and top >= 0 and left + width <= view[0] + 1 and
                top + height <= view[1] + 1 and width > 100):
            fail(f"the picture at {box} does not fit the window {view}")
        if abs(width / height - WIDTH / HEIGHT) > 0.02:
            fail(f"the picture is drawn {width}x{height}: out of proportion")
        notice = board.find_element(By.ID, "pack-notice").text
        if "видео" not in notice:
            fail(f"the video's word is missing: {notice!r}")
        text = board.find_element(By.ID, "pack-text").text
        if "Какая река на снимке?" not in text:
            fail(f"the question's text: {text!r}")
        # The page's own origin reaches only the question the hall sees.
        statuses = board.execute_async_script(
            "const done = arguments[arguments.length - 1];"
            "Promise.all(['/pack/media/r0t0q1/0', '/pack/media/r0t0q0/1',"
            " '/pack/media/r0t0q0/../../content.xml'].map("
            " (p) => fetch(p).then((r) => r.status))).then(done);")
        if statuses != [404, 404, 404]:
            fail(f"other media answered {statuses}")
        if shots:
            board.save_screenshot(os.path.join(shots, "board-picture.png"))
    finally:
        board.quit()
        open(stop, "w").close()
        host.communicate(timeout=10)
        shutil.rmtree(work, ignore_errors=True)
    print("OK")


if __name__ == "__main__":
    main()
