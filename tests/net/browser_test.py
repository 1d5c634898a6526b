#!/usr/bin/python3
"""The player and board pages in a real browser: Debian's chromium, headless,
driven by chromedriver through python3-selenium, against lan_host on
loopback. Two tabs join as two teams and press; the first sees "first", the
second sees how much later it came ("+N мс"), and a board tab shows the press
order. The board's lag from a game fact to the drawn frame stays under 100 ms.
Then the quiz master's remote (/host) on a console of its own: the players'
code is refused there, the remote's code gets in, its "Вопрос" and
"Время!" buttons move the game as the console's own do, and its "Да" judges
a phone's answer into the score log while the console's box is still open;
before that, a press before "Время!" opens the false-start box, which the
remote shows and closes (the console's box closes with it, the log stays
as it was), and its "Сбросить" and "Вопрос" start the next question; its
buttons stay where they are in every state. A board on that console then
shows the results ("Итоги", its button and the
R key) from /results.json.

In English (--lang en QM, QM the console's English .qm) the same game is
played with the pages' and the server's words in English, and no page shows
Russian but the team names.

Usage: browser_test.py LAN_HOST [--lang en QM] [SHOT_DIR]
Exits 77 (skipped) only when chromium, chromedriver or selenium is missing.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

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


def fail(message):
    print("FAIL:", message)
    sys.exit(1)


CYRILLIC = re.compile("[\u0400-\u04ff]")
TEAMS = ("Орлы", "Совы", "Ежи")


def english_only(where, text):
    for name in TEAMS:
        text = text.replace(name, "")
    if CYRILLIC.search(text):
        fail(f"{where} shows Russian in English: {text!r}")


def start_host(host_exe, args):
    """lan_host with args; returns the process, its port and its two codes."""
    host = subprocess.Popen([host_exe] + args, stdout=subprocess.PIPE,
                            stderr=subprocess.DEVNULL, text=True)
    seen = {}
    while len(seen) < 3:
        line = host.stdout.readline()
        if not line:
            fail("lan_host ended before it listened")
        word, _, rest = line.partition(" ")
        if word in ("PORT", "CODE", "HOST"):
            seen[word] = rest.strip()
    return host, int(seen["PORT"]), seen["CODE"], seen["HOST"]


def remote(host_exe, lang_args, lang, browser, shots, work):
    """The quiz master's remote against a console nobody else drives, whose
    own verdict and false-start boxes stay open longer than the test."""
    words = {"ru": ("Вопрос", "Время!", "Да", "Сбросить"),
             "en": ("Question", "Time!", "Yes", "Reset")}[lang]
    stop = os.path.join(work, "stop-remote")
    host, port, code, host_code = start_host(
        host_exe, ["--game", "4", "--teams", ",".join(TEAMS), "--box-ms", "60000",
                   "--stop-file", stop] + lang_args)
    try:
        d = browser("remote", "500,900")
        # A phone's screen: the window cannot be narrower than 500 pixels.
        d.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                          {"width": 390, "height": 844, "deviceScaleFactor": 1, "mobile": True})
        phone = browser("remote-phone", "420,760")
        try:
            phone.get(f"http://127.0.0.1:{port}/")
            WebDriverWait(phone, 15).until(
                lambda p: p.find_elements(By.CSS_SELECTOR, "#teams input"))
            phone.find_element(By.ID, "code").send_keys(code)
            phone.find_element(By.CSS_SELECTOR, "#teams input[value='1']").click()
            phone.find_element(By.ID, "enter").click()
            WebDriverWait(phone, 15).until(lambda p: p.find_element(By.ID, "play").is_displayed())
            wait = WebDriverWait(d, 15)
            d.get(f"http://127.0.0.1:{port}/host")
            wait.until(lambda d: d.find_element(By.ID, "enterForm").is_displayed())
            d.find_element(By.ID, "code").send_keys(code)
            d.find_element(By.ID, "enter").click()
            wait.until(lambda d: d.find_element(By.ID, "enterError").text)
            if d.find_element(By.ID, "desk").is_displayed():
                fail("the remote let the players' code in")
            d.find_element(By.ID, "code").clear()
            d.find_element(By.ID, "code").send_keys(host_code)
            d.find_element(By.ID, "enter").click()
            wait.until(lambda d: d.find_element(By.ID, "desk").is_displayed())
            if host_code in d.current_url:
                fail("the remote's code is in its URL")
            start = d.find_element(By.ID, "start")
            reset = d.find_element(By.ID, "reset")
            wait.until(lambda d: start.is_enabled())
            if start.text != words[0] or not d.find_element(By.ID, "time").is_displayed() or \
                    reset.text != words[3]:
                fail("the remote's buttons: " + start.text + ", " + reset.text)
            # Where the thumb finds the buttons; no state may move them.
            places = {}

            def buttons_at(state):
                places[state] = [(b.rect["x"], b.rect["y"]) for b in
                                 (start, d.find_element(By.ID, "time"), reset)]
                if shots:
                    d.save_screenshot(os.path.join(shots, f"remote-{state}.png"))

            if d.find_element(By.ID, "clock").is_displayed():
                fail("the blank clock takes room on the remote")
            buttons_at("idle")
            start.click()
            wait.until(lambda d: d.find_element(By.ID, "status").text == words[0])

            # A press before "Время!": the remote shows the console's
            # false-start box, and only its OK can act.
            phone.find_element(By.ID, "buzz").click()
            wait.until(lambda d: d.find_element(By.ID, "falseStart").is_displayed())
            if "Совы" not in d.find_element(By.ID, "falseStartText").text:
                fail("the remote's false start: " + d.find_element(By.ID, "falseStartText").text)
            wait.until(lambda d: not start.is_enabled())
            if reset.is_enabled() or d.find_element(By.ID, "time").is_enabled():
                fail("the remote's buttons are enabled while the false-start box is open")
            buttons_at("false-start")
            d.find_element(By.ID, "dismiss").click()
            wait.until(lambda d: not d.find_element(By.ID, "falseStart").is_displayed())
            wait.until(lambda d: start.is_enabled())
            # The next question from the remote: "Сбросить", "Вопрос", "Время!".
            reset.click()
            wait.until(lambda d: d.find_element(By.ID, "status").text == "")
            start.click()
            wait.until(lambda d: d.find_element(By.ID, "status").text == words[0])
            d.find_element(By.ID, "time").click()
            wait.until(lambda d: d.find_element(By.ID, "status").text == words[1])
            wait.until(lambda d: re.fullmatch(r"\d+", d.find_element(By.ID, "clock").text))
            buttons_at("question")
            # A team answers: the remote is asked for the verdict and gives it.
            phone.find_element(By.ID, "buzz").click()
            wait.until(lambda d: d.find_element(By.ID, "verdict").is_displayed())
            if "Совы" not in d.find_element(By.ID, "answering").text + \
                    d.find_element(By.ID, "verdictText").text:
                fail("the remote does not say who answers")
            if lang == "en":
                english_only("the remote", d.title + d.find_element(By.TAG_NAME, "body").text)
            buttons_at("verdict")
            if any(places[state] != places["idle"] for state in places):
                fail(f"the remote's buttons moved: {places}")
            yes = d.find_element(By.ID, "yes")
            if yes.text != words[2]:
                fail("the remote's yes says " + yes.text)
            # A double tap, as a hurried thumb gives it: the first counts, the
            # second is told which answer did.
            d.execute_script("const yes = document.getElementById('yes'); yes.click(); yes.click();")
            wait.until(lambda d: not d.find_element(By.ID, "verdict").is_displayed())
            WebDriverWait(phone, 15).until(
                lambda p: p.find_element(By.ID, "result").get_attribute("data-result") == "first")
            wait.until(lambda d: d.find_element(By.ID, "note").text)
            note = d.find_element(By.ID, "note").text
            if f"({words[2]}," not in note:
                fail("the late answer does not say which counted: " + note)
            buttons_at("late")
            if places["late"] != places["idle"]:
                fail(f"the remote's buttons moved: {places}")
            board_results(browser("remote-board", "1024,700"), port, lang, shots)
        finally:
            d.quit()
            phone.quit()
        open(stop, "w").close()
        report = host.communicate(timeout=10)[0]

        def figure(name):
            return int(re.search(name + r" (\d+)", report).group(1))

        if figure("log_lines") != 1:
            fail(f"the remote's verdict left {figure('log_lines')} log lines")
        # The false start closed from the remote closed the console's own box.
        if figure("false_start_boxes") != 1 or figure("false_start_boxes_closed") != 1:
            fail("the console's false-start box: " + report)
    finally:
        if host.poll() is None:
            host.kill()
    print("remote: refused the players' code, ended a false start, reset, started a "
          "question, called time, judged; the buttons never moved")


def board_results(board, port, lang, shots):
    """The board page's results after one judged answer: "Итоги" (the button)
    shows the table the console serves at /results.json, R goes back to the
    game and again to the results."""
    words = {"ru": ("Итоги", "Игра"), "en": ("Results", "Game")}[lang]
    try:
        wait = WebDriverWait(board, 15)
        board.get(f"http://127.0.0.1:{port}/board")
        wait.until(lambda d: len(d.find_elements(By.CSS_SELECTOR, "#teams tr")) == 3)
        toggle = board.find_element(By.ID, "toggle")
        if toggle.text != words[0]:
            fail("the board's results button says " + toggle.text)
        toggle.click()
        view = board.find_element(By.ID, "results-view")

        def rows(d):
            """(team, score) per row, in the table's order."""
            cells = [[c.text for c in r.find_elements(By.TAG_NAME, "td")]
                     for r in d.find_elements(By.CSS_SELECTOR, "#results tbody tr")]
            return [(c[1], c[2]) for c in cells if len(c) > 2]

        try:
            wait.until(lambda d: view.is_displayed() and len(rows(d)) == len(TEAMS))
        except Exception:
            fail("the board's results: " + board.find_element(By.ID, "results").text)
        if toggle.text != words[1]:
            fail("the board's game button says " + toggle.text)
        # The one answer judged right, on top; the others never scored.
        table = rows(board)
        if table[0] != ("Совы", "1") or any(score != "0" for _, score in table[1:]):
            fail(f"the board's results do not show the game: {table}")
        if lang == "en":
            english_only("the board's results", board.find_element(By.TAG_NAME, "body").text)
        if shots:
            board.save_screenshot(os.path.join(shots, "board-results.png"))
        body = board.find_element(By.TAG_NAME, "body")
        body.send_keys("r")
        wait.until(lambda d: not view.is_displayed())
        body.send_keys("R")
        wait.until(lambda d: view.is_displayed())
    finally:
        board.quit()
    print("board: results from /results.json, by its button and the R key")


def main():
    args = sys.argv[1:]
    host_exe = args.pop(0)
    lang, lang_args = "ru", []
    if args[:1] == ["--lang"]:
        lang, qm = args[1], args[2]
        lang_args = ["--lang", lang, "--qm", qm]
        args = args[3:]
    shots = args[0] if args else None
    time_called = {"ru": "Время!", "en": "Time!"}[lang]
    unit = {"ru": "мс", "en": "ms"}[lang]
    work = tempfile.mkdtemp(prefix="buzz-browser-")
    stop = os.path.join(work, "stop")
    host, port, code, _ = start_host(
        host_exe, ["--auto", "--game", "4", "--teams", ",".join(TEAMS), "--box-ms", "2500",
                   "--verdict", "no", "--stop-file", stop] + lang_args)
    drivers = []
    try:
        def browser(profile, size):
            opts = webdriver.ChromeOptions()
            opts.binary_location = CHROMIUM
            for arg in ("--headless=new", "--no-sandbox", "--disable-gpu", "--disable-quic",
                        "--no-first-run", "--disable-background-networking",
                        "--disable-component-update", "--disable-sync",
                        "--user-data-dir=" + os.path.join(work, profile),
                        "--window-size=" + size):
                opts.add_argument(arg)
            return webdriver.Chrome(service=Service(DRIVER), options=opts)

        # The board is a browser of its own, as on the hall's TV: a background
        # tab would be throttled and say nothing of the lag.
        board = browser("board", "1024,700")
        drivers.append(board)
        driver = browser("phones", "420,760")
        drivers.append(driver)
        wait = WebDriverWait(driver, 15)
        base = f"http://127.0.0.1:{port}/"

        def join(row):
            driver.get(base)
            wait.until(lambda d: d.find_elements(By.CSS_SELECTOR, "#teams input"))
            driver.find_element(By.ID, "code").send_keys(code)
            driver.find_element(By.CSS_SELECTOR, f"#teams input[value='{row}']").click()
            driver.find_element(By.ID, "enter").click()
            wait.until(lambda d: d.find_element(By.ID, "play").is_displayed())
            wait.until(lambda d: "RTT" in d.find_element(By.ID, "rtt").text)
            return driver.current_window_handle

        board.get(base + "board")
        WebDriverWait(board, 15).until(
            lambda d: len(d.find_elements(By.CSS_SELECTOR, "#teams tr")) == 3)
        first = join(0)
        driver.switch_to.new_window("tab")
        second = join(1)

        # Both press while time is called; the second a moment after the first.
        driver.switch_to.window(first)
        wait.until(lambda d: d.find_element(By.ID, "phase").text == time_called)
        driver.find_element(By.ID, "buzz").click()
        driver.switch_to.window(second)
        driver.find_element(By.ID, "buzz").click()

        def result(d):
            return d.find_element(By.ID, "result").get_attribute("data-result")

        wait.until(lambda d: result(d) is not None)
        if result(driver) != "late":
            fail("second tab: " + driver.find_element(By.ID, "result").text)
        late_text = driver.find_element(By.ID, "result").text
        if not re.search(r"\+\d+\.\d " + unit, late_text) or "Орлы" not in late_text:
            fail("second tab says: " + late_text)
        if shots:
            driver.save_screenshot(os.path.join(shots, "phone-late.png"))
        driver.switch_to.window(first)
        wait.until(lambda d: result(d) is not None)
        if result(driver) != "first":
            fail("first tab: " + driver.find_element(By.ID, "result").text)
        if shots:
            driver.save_screenshot(os.path.join(shots, "phone-first.png"))

        WebDriverWait(board, 15).until(
            lambda d: len(d.find_elements(By.CSS_SELECTOR, "#presses li")) >= 2)
        order = [li.text for li in board.find_elements(By.CSS_SELECTOR, "#presses li")]
        if not order[0].startswith("Орлы") or not re.search(r"Совы\s*\+\d+\.\d " + unit, order[1]):
            fail("board press order: " + repr(order))
        if shots:
            board.save_screenshot(os.path.join(shots, "board.png"))
        if lang == "en":
            english_only("the board", board.title + board.find_element(By.TAG_NAME, "body").text)
            for handle in (first, second):
                driver.switch_to.window(handle)
                english_only("a phone", driver.title + driver.find_element(By.TAG_NAME, "body").text)
            if driver.find_element(By.ID, "buzz").text != "Buzz!":
                fail("the phone's button says " + driver.find_element(By.ID, "buzz").text)

        open(stop, "w").close()
        report = host.communicate(timeout=10)[0]
        lag = float(re.search(r"board_lag_max_ms (\S+)", report).group(1))
        if not 0 <= lag < 100:
            fail(f"board lag {lag} ms")
        print(f"first and late seen; board order {order}; board lag max {lag:.1f} ms")
        remote(host_exe, lang_args, lang, browser, shots, work)
        print("2 passed, 0 failed")
    finally:
        for d in drivers:
            d.quit()
        if host.poll() is None:
            host.kill()
        shutil.rmtree(work, ignore_errors=True)


main()
