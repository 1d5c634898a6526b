#!/usr/bin/env python3
"""buzzpanel-log report on a scripted game's record: the CSVs open with the
csv module in the expected columns, the HTML is well-formed and asks for
nothing outside itself, the JSON parses, several records sum by team with
each game named by its folder and start, and a damaged, empty or newer
record gives no report but its file and line.

Usage: report_test.py PATH_TO_TOOL GOLDEN_RECORD
"""
import csv
import io
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest
import xml.dom.minidom

TOOL, RECORD = sys.argv[1], sys.argv[2]
COLUMNS_RU = ["Игра (папка/начало)", "Вопрос", "Строка", "Команда", "Источник", "Время, мс", "Реакция, мс",
              "Фальстарт", "Событие", "Вердикт", "Очки за вердикт", "Отменён"]
STANDINGS_RU = ["Место", "Команда", "Очки", "Верно", "Неверно", "Фальстарты", "Первые нажатия",
                "Медиана реакции, мс", "Лучшая реакция, мс"]
HOSTILE = ["<script>alert(1)</script>", '=HYPERLINK("x";"y")']
STARTED = "2026-12-20 19:05"  # the scripted game's start


def read_csv(raw):
    """The rows of a report's CSV, after checking its byte-order mark."""
    assert raw.startswith(b"\xef\xbb\xbf"), raw[:20]
    return list(csv.reader(io.StringIO(raw.decode("utf-8-sig"), newline=""), delimiter=";"))


def record_of(questions):
    """A game of "Брейн-Ринг" in which "Альфа" answers every question right."""
    lines = ['{"ev":"session","version":2,"format":"brainring","t":1,'
             '"started":"2026-12-21T18:00:00+03:00"}',
             '{"ev":"team","row":0,"name":"Альфа","button":1,"score":0,"money":0}']
    for q in range(1, questions + 1):
        lines += [f'{{"ev":"question","q":{q},"stake":"","doubled":false,"t":{q * 100}}}',
                  f'{{"ev":"verdict","q":{q},"row":0,"team":"Альфа","verdict":"yes"}}',
                  f'{{"ev":"score","q":{q},"row":0,"team":"Альфа","score":{q},"money":0,'
                  f'"cause":"change","step":{q}}}']
    return "".join(line + "\n" for line in lines).encode()


def run(*args, rc=0):
    p = subprocess.run([TOOL, "report", *args], capture_output=True, timeout=30)
    if p.returncode != rc:
        raise AssertionError(f"{args}: rc {p.returncode}, stderr {p.stderr!r}")
    return p


class Report(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.dir)
        self.record = os.path.join(self.dir, "game-1.jsonl")
        shutil.copy(RECORD, self.record)

    def test_csv_opens_in_the_expected_columns(self):
        out = os.path.join(self.dir, "game.csv")
        run(self.record, "--csv", "-o", out)
        with open(out, "rb") as f:
            rows = read_csv(f.read())
        self.assertEqual(rows[0], COLUMNS_RU)
        self.assertTrue(all(len(r) == len(COLUMNS_RU) for r in rows))
        kinds = [r[2] for r in rows[1:]]
        self.assertEqual(kinds.count("нажатие"), 6)
        self.assertEqual(kinds.count("вердикт"), 4)
        # Names come back whole; a formula is defused by the apostrophe.
        teams = {r[3] for r in rows[1:]}
        self.assertIn("<script>alert(1)</script>", teams)
        self.assertIn("'" + HOSTILE[1], teams)
        self.assertFalse(any(t.startswith(("=", "+", "-", "@")) for t in teams))
        sources = {r[4] for r in rows[1:] if r[2] == "нажатие"}
        self.assertEqual(sources, {"пульт", "клавиатура", "телефон"})
        # Russian spreadsheets read the decimal comma.
        self.assertTrue(all(re.fullmatch(r"\d+,\d", r[6]) for r in rows[1:] if r[6]))
        # Every row names its game by the folder and the start.
        self.assertEqual({r[0] for r in rows[1:]}, {os.path.basename(self.dir) + "/" + STARTED})

    def test_standings_csv_for_the_league_table(self):
        out = os.path.join(self.dir, "standings.csv")
        run(self.record, "--standings-csv", "-o", out)
        with open(out, "rb") as f:
            rows = read_csv(f.read())
        self.assertEqual(rows[0], STANDINGS_RU)
        self.assertTrue(all(len(r) == len(STANDINGS_RU) for r in rows))
        by_team = {r[1]: r for r in rows[1:]}
        self.assertEqual(by_team["Сова"], ["1", "Сова", "2", "2", "0", "0", "1", "1335,0", "1260,0"])
        self.assertEqual(by_team["<script>alert(1)</script>"][7:], ["", ""])  # no reaction
        self.assertIn("'" + HOSTILE[1], by_team)
        self.assertEqual([r[0] for r in rows[1:]], ["1", "2", "2"])  # equal scores share
        en = read_csv(run(self.record, "--standings-csv", "--lang", "en").stdout)
        self.assertEqual(en[0][:3], ["Place", "Team", "Points"])
        self.assertEqual(en[0][7:], ["Median reaction, ms", "Best reaction, ms"])
        self.assertIn("1335.0", en[1])

    def test_english_words(self):
        text = run(self.record, "--csv", "--lang", "en").stdout.decode("utf-8-sig")
        header = next(csv.reader(io.StringIO(text), delimiter=";"))
        self.assertEqual(header[:4], ["Game (folder/start)", "Question", "Row", "Team"])
        self.assertIn("phone", text)

    def test_html_is_well_formed_and_self_contained(self):
        page = run(self.record, "--html").stdout.decode("utf-8")
        dom = xml.dom.minidom.parseString(page.split("\n", 1)[1])  # past the doctype
        self.assertEqual(dom.getElementsByTagName("script"), [])
        self.assertEqual(len(dom.getElementsByTagName("svg")), 2)
        self.assertIn("@page", page)
        for attr in re.findall(r'\b(?:src|href)\s*=\s*"([^"]*)"', page):
            self.assertTrue(attr.startswith(("#", "data:")), attr)
        self.assertNotRegex(page, r"@import|url\(")
        cells = [c.firstChild.data for c in dom.getElementsByTagName("td") if c.firstChild]
        for name in HOSTILE:
            self.assertIn(name, cells)

    def test_json_for_programs(self):
        data = json.loads(run(self.record, "--json").stdout)
        top = data["standings"][0]
        self.assertEqual((top["team"], top["score"], top["right"]), ("Сова", 2, 2))
        self.assertEqual(top["median_reaction_ms"], 1335.0)  # of 1260 and 1410

    def test_several_games_sum_by_team_with_the_games_as_columns(self):
        # As a club keeps them: one folder per game, each file game-record.jsonl.
        records = []
        for club in ("Клуб-А", "Клуб-Б"):
            os.mkdir(os.path.join(self.dir, club))
            records.append(os.path.join(self.dir, club, "game-record.jsonl"))
            shutil.copy(RECORD, records[-1])
        names = ["Клуб-А/" + STARTED, "Клуб-Б/" + STARTED]
        data = json.loads(run(*records, "--json").stdout)
        self.assertEqual([g["name"] for g in data["games"]], names)
        self.assertEqual([g["folder"] for g in data["games"]], ["Клуб-А", "Клуб-Б"])
        self.assertEqual({g["started"] for g in data["games"]}, {"2026-12-20T19:05:00+03:00"})
        top = data["standings"][0]
        self.assertEqual((top["team"], top["score"], top["score_by_game"]), ("Сова", 4, [2, 2]))
        self.assertEqual(top["right"], 4)
        page = run(*records, "--html").stdout.decode("utf-8")
        for n, name in enumerate(names, 1):
            self.assertIn(f"<th>Игра {n}<br/>{name}</th>", page)
        self.assertIn("<p>Игры (папка/начало): 1. Клуб-А/", page)
        self.assertIn("<th>Всего</th>", page)
        events = read_csv(run(*records, "--csv").stdout)
        self.assertEqual(events[0][0], "Игра (папка/начало)")
        self.assertEqual(sorted({r[0] for r in events[1:]}), names)
        standings = read_csv(run(*records, "--standings-csv").stdout)
        self.assertEqual(standings[0], STANDINGS_RU + ["Очки в игре " + n for n in names])
        self.assertEqual(standings[1][:3] + standings[1][-2:], ["1", "Сова", "4", "2", "2"])
        # The same record twice cannot pass for one game either.
        twice = json.loads(run(records[0], records[0], "--json").stdout)
        self.assertEqual([g["name"] for g in twice["games"]], [names[0], names[0] + " (2)"])

    def test_the_last_range_ends_with_the_game(self):
        path = os.path.join(self.dir, "36.jsonl")
        with open(path, "wb") as f:
            f.write(record_of(36))
        page = run(path, "--html").stdout.decode("utf-8")
        self.assertIn("<th>вопросы 21–30</th><th>вопросы 31–36</th></tr>", page)
        self.assertNotIn("31–40", page)
        self.assertIn("<th>questions 31–36</th>", run(path, "--html", "--lang", "en").stdout.decode())
        with open(path, "wb") as f:
            f.write(record_of(31))
        self.assertIn("<th>вопрос 31</th></tr>", run(path, "--html").stdout.decode("utf-8"))

    def test_a_torn_last_line_is_passed_over_and_said(self):
        with open(self.record, "ab") as f:
            f.write(b'{"ev":"verdict","q":4,"row":0,"team":"\xd0\xa1')
        p = run(self.record, "--json")
        self.assertIn(b"game-1.jsonl:41: the last line is torn", p.stderr)
        self.assertEqual(json.loads(p.stdout)["standings"][0]["right"], 2)

    def test_damaged_empty_or_newer_records_give_no_report(self):
        with open(RECORD, "rb") as f:
            good = f.read().splitlines(keepends=True)
        newer = b'{"ev":"session","version":3,"format":"brainring","t":1}\n'
        garbage = b'{"ev":"score","q":2,"row":1,"team":"\xd0\x91","score":5.5}\n'
        cases = [
            # what, bytes, exit status, what stderr says after the file's name (None: nothing)
            ("empty", b"", 1, b": the record is empty"),
            ("whitespace only", b" \r\n\t\n", 1, b": the record is empty"),
            ("binary noise", bytes(range(256)) * 8, 1, b":1: not a line of the record"),
            ("a garbage line in the middle", b"".join(good[:16] + [garbage] + good[16:]), 1,
             b":17: not a line of the record"),
            ("a newer version", newer + b"".join(good[1:]), 1,
             b":1: record version 3 is newer than this buzzpanel reads (2)"),
            ("a torn last line", b"".join(good) + b'{"ev":"sco', 0,
             b":41: the last line is torn"),
            ("fields this version does not know",
             b"".join(good).replace(b'"ev":"verdict",', b'"ev":"verdict","by":"remote",'), 0,
             None),
        ]
        path = os.path.join(self.dir, "bad.jsonl")
        for what, data, rc, said in cases:
            for kind in ("--csv", "--standings-csv", "--html", "--json"):
                with self.subTest(what, kind=kind):
                    with open(path, "wb") as f:
                        f.write(data)
                    out = os.path.join(self.dir, "out" + kind)
                    p = run(path, kind, "-o", out, rc=rc)
                    if said is not None:
                        self.assertIn(b"buzzpanel-log: " + path.encode() + said, p.stderr)
                    else:
                        self.assertEqual(p.stderr, b"")
                    if rc == 0:
                        self.assertTrue(os.path.exists(out), what)
                    else:
                        self.assertFalse(os.path.exists(out), f"{what}: a report was written")
                        self.assertIn(b"no report written", p.stderr)
            # On stdout too: nothing but the messages.
            if rc != 0:
                self.assertEqual(run(path, "--json", rc=rc).stdout, b"")
        # A damaged record among good ones stops the whole sum.
        with open(path, "wb") as f:
            f.write(b"".join(good[:16] + [garbage] + good[16:]))
        self.assertIn(path.encode() + b":17:", run(self.record, path, "--csv", rc=1).stderr)

    def test_usage_errors(self):
        run(self.record, rc=2)
        run(self.record, "--csv", "--html", rc=2)
        run(os.path.join(self.dir, "missing.jsonl"), "--csv", rc=2)
        run(self.record, "--csv", "--lang", "de", rc=2)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
