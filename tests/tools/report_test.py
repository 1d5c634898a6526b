#!/usr/bin/env python3
"""buzzpanel-log report on a scripted game's record: the CSV opens with the
csv module in the expected columns, the HTML is well-formed and asks for
nothing outside itself, the JSON parses, and several records sum by team.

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
COLUMNS_RU = ["Игра", "Вопрос", "Строка", "Команда", "Источник", "Время, мс", "Реакция, мс",
              "Фальстарт", "Событие", "Вердикт", "Очки за вердикт", "Отменён"]
HOSTILE = ["<script>alert(1)</script>", '=HYPERLINK("x";"y")']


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
            raw = f.read()
        self.assertTrue(raw.startswith(b"\xef\xbb\xbf"))
        rows = list(csv.reader(io.StringIO(raw.decode("utf-8-sig"), newline=""), delimiter=";"))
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

    def test_english_words(self):
        text = run(self.record, "--csv", "--lang", "en").stdout.decode("utf-8-sig")
        header = next(csv.reader(io.StringIO(text), delimiter=";"))
        self.assertEqual(header[:4], ["Game", "Question", "Row", "Team"])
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
        second = os.path.join(self.dir, "game-2.jsonl")
        shutil.copy(RECORD, second)
        data = json.loads(run(self.record, second, "--json").stdout)
        self.assertEqual([g["title"] for g in data["games"]], ["game-1.jsonl", "game-2.jsonl"])
        top = data["standings"][0]
        self.assertEqual((top["team"], top["score"], top["score_by_game"]), ("Сова", 4, [2, 2]))
        self.assertEqual(top["right"], 4)
        page = run(self.record, second, "--html").stdout.decode("utf-8")
        self.assertIn("<th>Игра 2</th>", page)
        self.assertIn("<th>Всего</th>", page)

    def test_a_torn_last_line_is_passed_over_and_said(self):
        with open(self.record, "ab") as f:
            f.write(b'{"ev":"verdict","q":4,"row":0,"team":"\xd0\xa1')
        p = run(self.record, "--json")
        self.assertIn(b"1 unreadable line", p.stderr)
        self.assertEqual(json.loads(p.stdout)["standings"][0]["right"], 2)

    def test_usage_errors(self):
        run(self.record, rc=2)
        run(self.record, "--csv", "--html", rc=2)
        run(os.path.join(self.dir, "missing.jsonl"), "--csv", rc=2)
        run(self.record, "--csv", "--lang", "de", rc=2)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
