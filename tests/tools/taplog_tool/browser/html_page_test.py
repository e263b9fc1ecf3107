"""taplog-tool's web page in a real browser: headless Chromium, driven over
the DevTools protocol (devtools_pipe.py, Python's standard library alone).

    python3 html_page_test.py TAPLOG-TOOL RUN-FILES-FOLDER

The page of the demonstration catalogue (SAMPLE in RUN-FILES-FOLDER) is
checked against the tool's own CSV export of the same catalogue: the table
in title order, the page without its script, the filter with its count and
its place in the address, sorting by the column heads, the record view, the
statistics charts, and a catalogue of hostile values shown as text. No test
may leave an error in the browser's console. Where Chromium or the
demonstration catalogue is missing, the test says so in one line and ends
with status 77 (skipped).
"""

import csv
import decimal
import io
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from devtools_pipe import Browser, find_chromium  # noqa: E402

SKIPPED = 77
TOOL = None
WORK = None
BROWSER = None
SAMPLE_ROWS = []   # the CSV export of SAMPLE, in tape-number order

HOSTILE_TITLE = "<SCRIPT>PWNED=1</SCRIPT>&<B>CO</B>"  # a title is stored in capitals
HOSTILE_DESCRIPTION = "</script><!--<script>window.pwned = 2</script>"
HOSTILE_STARRING = "<img src=x onerror=\"window.pwned = 3\"> 'quoted' &amp;"

# What the rows in view show: their cells' texts.
ROWS_IN_VIEW = """Array.from(document.querySelectorAll('#recordings tbody tr:not(.spacer)'))
  .map(r => Array.from(r.cells).map(c => c.textContent))"""

NEXT_FRAME = "new Promise(r => requestAnimationFrame(() => setTimeout(r, 0)))"

# Waits (at most 10 s) until a condition holds in the page; gives whether it did.
WAIT_UNTIL = """new Promise(resolve => {
  const end = performance.now() + 10000;
  const check = () => (%s) ? resolve(true) : performance.now() > end ? resolve(false) : setTimeout(check, 10);
  check();
})"""


def run_tool(*args, folder):
    done = subprocess.run([TOOL] + list(args), cwd=folder, capture_output=True)
    if done.returncode != 0:
        raise RuntimeError("taplog-tool %s: %s" % (" ".join(args), done.stderr.decode()))
    return done.stdout


def title_key(row):
    """The title index's key (TITLE + TAPENO, bytes of code page 437)."""
    title = row["TITLE"].encode("cp437").ljust(35)
    tape = row["TAPENO"].encode("cp437").rjust(10)
    return title + tape


def page_texts(row):
    return " ".join(row.values()).lower()


def cents(cost):
    try:
        return int(decimal.Decimal(cost.strip() or "0") * 100)
    except decimal.InvalidOperation:
        return 0


def year_of(circa):
    four = re.search(r"\d{4}", circa)
    if four:
        return int(four.group())
    two = re.search(r"(?<!\d)\d{2}(?!\d)", circa)
    return 1900 + int(two.group()) if two else None


def setUpModule():
    global BROWSER
    BROWSER = Browser(find_chromium())


def tearDownModule():
    BROWSER.close()


class PageTest(unittest.TestCase):
    def setUp(self):
        self.page = BROWSER.new_page()
        self.page.call("Emulation.setDeviceMetricsOverride",
                       {"width": 1280, "height": 900, "deviceScaleFactor": 1, "mobile": False})

    def tearDown(self):
        errors = self.page.errors()
        self.page.close()
        self.assertEqual(errors, [], "the browser's console shows errors")

    def open(self, name="SAMPLE.html", fragment="", scripts=True):
        self.page.navigate("file://" + os.path.join(WORK, name) + fragment)
        if scripts:
            self.page.evaluate(NEXT_FRAME)

    def js(self, expression):
        return self.page.evaluate(expression)

    def count_text(self):
        return self.js("document.getElementById('count').textContent")

    def type_into_filter(self, text):
        self.js("document.getElementById('filter').focus()")
        self.page.type_text(text)
        self.js(NEXT_FRAME)

    def clear_filter(self):
        self.js("document.getElementById('filter').select()")
        self.page.call("Input.dispatchKeyEvent",
                       {"type": "rawKeyDown", "key": "Backspace", "windowsVirtualKeyCode": 8})
        self.page.call("Input.dispatchKeyEvent", {"type": "keyUp", "key": "Backspace"})
        self.js(NEXT_FRAME)

    def in_title_order(self):
        return sorted(SAMPLE_ROWS, key=title_key)

    # ---------------------------------------------------------------- table
    def test_the_table_lists_every_recording_in_title_order(self):
        self.open()
        total = len(SAMPLE_ROWS)
        self.assertEqual(self.count_text(), "%d of %d recordings" % (total, total))
        titles = [row["TITLE"] for row in self.in_title_order()]
        shown = self.js(ROWS_IN_VIEW)
        self.assertGreater(len(shown), 20)
        self.assertEqual([cells[1] for cells in shown], titles[:len(shown)])
        # Scrolled to the end, the last rows are there.
        self.js("window.scrollTo(0, document.getElementById('recordings').getBoundingClientRect().bottom"
                " + window.scrollY - window.innerHeight)")
        last = json.dumps(titles[-1])
        self.assertTrue(self.js(WAIT_UNTIL % ("%s.some(cells => cells[1] === %s)" % (ROWS_IN_VIEW, last))))
        shown = self.js(ROWS_IN_VIEW)
        self.assertEqual([cells[1] for cells in shown], titles[-len(shown):])

    def test_without_javascript_the_page_is_the_whole_table(self):
        self.page.call("Emulation.setScriptExecutionDisabled", {"value": True})
        self.open(scripts=False)
        rows = self.js(ROWS_IN_VIEW)
        expected = self.in_title_order()
        self.assertEqual(len(rows), len(expected))
        for cells, row in zip(rows, expected):
            self.assertEqual(cells[0], row["TAPENO"].strip())
            self.assertEqual(cells[1], row["TITLE"])
            self.assertEqual(cells[4], row["CATEGORY_NAME"])
            self.assertEqual(cells[5], row["TIMELEN"])
            loan = row["LOANTO"] + (" since " + row["LOANDATE"] if row["LOANTO"] and row["LOANDATE"] else "")
            self.assertEqual(cells[8], loan)
        self.assertEqual(self.js("getComputedStyle(document.getElementById('filter-bar')).display"), "none")
        self.assertEqual(self.js("document.querySelectorAll('#statistics svg').length"), 3)

    # --------------------------------------------------------------- filter
    def test_the_filter_looks_in_every_value_and_keeps_its_text_in_the_address(self):
        self.open()
        total = len(SAMPLE_ROWS)
        for query in ("alien", "ridley alien", "WEAVER"):
            self.clear_filter()
            self.type_into_filter(query)
            words = query.lower().split()
            expected = [r for r in SAMPLE_ROWS if all(w in page_texts(r) for w in words)]
            self.assertTrue(expected, query)
            self.assertEqual(self.count_text(), "%d of %d recordings" % (len(expected), total))
            shown = self.js(ROWS_IN_VIEW)
            self.assertEqual(sorted(cells[1] for cells in shown), sorted(r["TITLE"] for r in expected))
            self.assertEqual(self.js("location.hash"), "#q=" + query.replace(" ", "%20"))
        self.clear_filter()
        self.assertEqual(self.count_text(), "%d of %d recordings" % (total, total))
        self.assertEqual(self.js("location.hash"), "")

    def test_a_page_opened_with_a_filter_in_its_address_shows_that_view(self):
        total = len(SAMPLE_ROWS)
        aliens = [r for r in SAMPLE_ROWS if "alien" in page_texts(r)]
        self.open(fragment="#q=alien")
        self.assertEqual(self.count_text(), "%d of %d recordings" % (len(aliens), total))
        self.assertEqual(self.js("document.getElementById('filter').value"), "alien")
        # A changed address filters again.
        self.js("location.hash = '#q=' + encodeURIComponent('casablanca')")
        self.assertTrue(self.js(WAIT_UNTIL % "document.getElementById('filter').value === 'casablanca'"))
        self.assertEqual(self.count_text(), "1 of %d recordings" % total)
        self.assertEqual([c[1] for c in self.js(ROWS_IN_VIEW)], ["CASABLANCA"])

    # ----------------------------------------------------------------- sort
    def test_a_click_on_a_column_head_sorts_and_a_second_click_turns_the_order(self):
        self.open()

        def click_head(key):
            self.js("window.scrollTo(0, 0)")
            self.page.click("th[data-sort=%s] button" % key)
            self.js(NEXT_FRAME)
            return self.js(ROWS_IN_VIEW)

        years = [year_of(cells[6]) for cells in click_head("year")]
        self.assertEqual(self.js("document.querySelector('th[data-sort=year]').getAttribute('aria-sort')"),
                         "ascending")
        known = [y for y in years if y is not None]
        self.assertEqual(known, sorted(known))
        years = [year_of(cells[6]) for cells in click_head("year")]
        self.assertEqual(self.js("document.querySelector('th[data-sort=year]').getAttribute('aria-sort')"),
                         "descending")
        self.assertEqual([y for y in years if y is not None][:5],
                         sorted((year_of(r["CIRCA"]) for r in SAMPLE_ROWS if year_of(r["CIRCA"])),
                                reverse=True)[:5])
        # The tape order is the CSV export's order.
        tapes = [cells[0] for cells in click_head("tape")]
        self.assertEqual(tapes, [r["TAPENO"].strip() for r in SAMPLE_ROWS][:len(tapes)])
        self.assertIsNone(self.js("document.querySelector('th[data-sort=year]').getAttribute('aria-sort')"))
        categories = [cells[4] for cells in click_head("category")]
        self.assertEqual(categories, sorted(categories))
        titles = [cells[1] for cells in click_head("title")]
        self.assertEqual(titles, [r["TITLE"] for r in self.in_title_order()][:len(titles)])

    # ---------------------------------------------------------- record view
    def test_a_click_on_a_row_opens_the_whole_record(self):
        self.open(fragment="#q=ridley%20alien")
        alien = [r for r in SAMPLE_ROWS if r["TITLE"] == "ALIEN"][0]
        self.page.click("#recordings tbody tr:not(.spacer)")
        self.js(NEXT_FRAME)
        self.assertTrue(self.js("document.getElementById('record').open"))
        self.assertEqual(self.js("document.getElementById('record-title').textContent"), "ALIEN")
        values = dict(self.js("""Array.from(document.querySelectorAll('#record-values dt'))
            .map(dt => [dt.textContent, dt.nextElementSibling.textContent])"""))

        def lines(*fields):
            texts = [alien[f] for f in fields]
            while texts and not texts[-1].strip():
                texts.pop()
            return "\n".join(texts)

        expected = {
            "Tape#": alien["TAPENO"].strip(), "Description": lines("DESC1", "DESC2", "DESC3"),
            "Starring": alien["STARRING"], "Director": alien["DIRECTOR"], "Studio": alien["STUDIO"],
            "Awards": lines("AWARDS1", "AWARDS2"), "Start": alien["START"], "End": alien["ENDFOOT"],
            "Cost": alien["COST"].strip(), "Origin": alien["ORIGIN_NAME"], "Language": alien["LANGUAGE"],
            "Subtitles": "Yes" if alien["SUBTITLES"] == "Y" else "No",
            "Speed": {"E": "EP", "L": "LP", "S": "SLP"}.get(alien["SPEED"], ""),
            "Rating": alien["RATE_NAME"], "Category": alien["CATEGORY_NAME"], "Circa": alien["CIRCA"],
        }
        for label, value in expected.items():
            self.assertEqual(values.get(label), value, label)
        self.page.call("Input.dispatchKeyEvent",
                       {"type": "rawKeyDown", "key": "Escape", "windowsVirtualKeyCode": 27})
        self.page.call("Input.dispatchKeyEvent", {"type": "keyUp", "key": "Escape"})
        self.js(NEXT_FRAME)
        self.assertFalse(self.js("document.getElementById('record').open"))

    # --------------------------------------------------------------- charts
    def test_the_charts_show_recordings_and_cost_per_category_rating_and_origin(self):
        self.open()
        for key, column in (("category", "CATEGORY_NAME"), ("rating", "RATE_NAME"), ("origin", "ORIGIN_NAME")):
            counts, costs = {}, {}
            for row in SAMPLE_ROWS:
                name = row[column] or "(?)unknown"
                counts[name] = counts.get(name, 0) + 1
                costs[name] = costs.get(name, 0) + cents(row["COST"])
            shown = self.js("""Array.from(document.querySelectorAll('#chart-%s g.row')).map(g =>
                [g.querySelector('text.name').textContent, g.querySelector('text.count').textContent,
                 g.querySelector('text.cost').textContent,
                 g.querySelector('rect.count-bar') ? +g.querySelector('rect.count-bar').getAttribute('width') : 0])"""
                            % key)
            self.assertEqual(sorted(name for name, *_ in shown), sorted(counts), key)
            for name, count, cost, bar in shown:
                self.assertEqual(count, "{:,}".format(counts[name]), name)
                expected_cost = "{:,.2f}".format(costs[name] / 100) if costs[name] else ""
                self.assertEqual(cost, expected_cost, name)
            # The longest bar is the largest count's.
            self.assertEqual(max(shown, key=lambda s: s[3])[0], max(counts, key=counts.get), key)

    # ------------------------------------------------------------- hostile
    def test_hostile_values_show_as_text(self):
        self.open("HOSTILE.html")
        self.assertEqual(self.page.events_named("Page.javascriptDialogOpening"), [])
        self.assertIsNone(self.js("window.pwned"))
        self.assertEqual(self.js("document.scripts.length"), 2)
        self.assertEqual(self.js("document.querySelectorAll('#recordings img, #recordings b').length"), 0)
        rows = self.js(ROWS_IN_VIEW)
        self.assertIn(HOSTILE_TITLE, [cells[1] for cells in rows])
        self.type_into_filter("<b>co</b>")
        self.assertEqual(self.count_text(), "1 of 2 recordings")
        self.page.click("#recordings tbody tr:not(.spacer)")
        self.js(NEXT_FRAME)
        self.assertEqual(self.js("document.getElementById('record-title').textContent"), HOSTILE_TITLE)
        values = dict(self.js("""Array.from(document.querySelectorAll('#record-values dt'))
            .map(dt => [dt.textContent, dt.nextElementSibling.textContent])"""))
        self.assertEqual(values["Description"], HOSTILE_DESCRIPTION)
        self.assertEqual(values["Starring"], HOSTILE_STARRING)
        self.assertEqual(self.js("document.querySelectorAll('#record-values *:not(dt):not(dd)').length"), 0)
        self.assertIsNone(self.js("window.pwned"))


def prepare(run_files):
    """The pages of SAMPLE and of a catalogue of hostile values, and the
    CSV export of SAMPLE, in WORK."""
    global SAMPLE_ROWS
    for name in os.listdir(run_files):
        if name.startswith("SAMPLE"):
            shutil.copy2(os.path.join(run_files, name), WORK)
    with open(os.path.join(WORK, "SAMPLE.html"), "wb") as page:
        page.write(run_tool("--base", "SAMPLE", "export", "--format", "html", folder=WORK))
    exported = run_tool("--base", "SAMPLE", "export", folder=WORK).decode("utf-8")
    SAMPLE_ROWS = list(csv.DictReader(io.StringIO(exported)))

    hostile = io.StringIO()
    writer = csv.writer(hostile)
    writer.writerow(["TAPENO", "TITLE", "DESC1", "STARRING"])
    writer.writerow(["1", HOSTILE_TITLE, HOSTILE_DESCRIPTION, HOSTILE_STARRING])
    writer.writerow(["2", "PLAIN", "", ""])
    with open(os.path.join(WORK, "hostile.csv"), "w", encoding="utf-8") as f:
        f.write(hostile.getvalue())
    run_tool("--base", "HOSTILE", "import", "hostile.csv", folder=WORK)
    with open(os.path.join(WORK, "HOSTILE.html"), "wb") as page:
        page.write(run_tool("--base", "HOSTILE", "export", "--format", "html", folder=WORK))


def main():
    global TOOL, WORK
    if len(sys.argv) < 3:
        print("usage: html_page_test.py TAPLOG-TOOL RUN-FILES-FOLDER", file=sys.stderr)
        return 2
    TOOL, run_files = os.path.abspath(sys.argv[1]), sys.argv[2]
    if find_chromium() is None:
        print("skipped: chromium is not installed (apt-get install chromium)")
        return SKIPPED
    if not os.path.exists(os.path.join(run_files, "SAMPLE.DBF")):
        print("skipped: the demonstration catalogue is not built in %s" % run_files)
        return SKIPPED
    with tempfile.TemporaryDirectory(prefix="taplog-html-page-") as work:
        WORK = work
        prepare(run_files)
        program = unittest.main(argv=[sys.argv[0]] + sys.argv[3:], exit=False, verbosity=2)
        result = program.result
        print("%d passed, %d failed" % (result.testsRun - len(result.failures) - len(result.errors),
                                        len(result.failures) + len(result.errors)))
        return 0 if result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
