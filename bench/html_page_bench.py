"""The browser part of html_bench: a catalogue page in headless Chromium.

    python3 html_page_bench.py PAGE.html

Every figure is the median of several runs, in milliseconds:
  load        the page opened from disk: parsed (domInteractive), its
              script run (DOMContentLoaded ended), the load event, and the
              first paint with content
  keystroke   a key typed into the filter box (a real key event through
              the DevTools protocol) until the frame that shows its result
              has been drawn: from the key event's time stamp to a task run
              after the next animation frame. "alien" typed one letter at a
              time (the first letter matches many rows, the last few), a
              letter nearly every record holds, and Backspace over a
              filter that showed few rows (every row back)
  sort        a click on a column head until the sorted rows are drawn
  record      a click on a row until its record's dialog is drawn
Without Chromium it prints one line saying so and ends with status 0.
"""

import os
import statistics
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "tools",
                                "taplog_tool", "browser"))
from devtools_pipe import Browser, find_chromium  # noqa: E402

LOADS = 5
ROUNDS = 5

# Time stamps of the key events and the moment after the frame that
# follows each: a key's answer is the frame its input handler changed.
INSTRUMENT = """
window.benchAnswers = [];
const settle = (start) => requestAnimationFrame(() => setTimeout(() =>
  window.benchAnswers.push(performance.now() - start), 0));
document.addEventListener('keydown', (e) => settle(e.timeStamp), true);
document.addEventListener('click', (e) => settle(e.timeStamp), true);
"""

WAIT_ANSWER = """
new Promise((resolve) => {
  const check = () => window.benchAnswers.length >= %d
    ? resolve(window.benchAnswers[%d]) : setTimeout(check, 2);
  check();
})
"""


def ms(value):
    return "%8.1f" % value


class Timed:
    def __init__(self, page):
        self.page = page
        self.count = 0

    def answer(self):
        self.count += 1
        return self.page.evaluate(WAIT_ANSWER % (self.count, self.count - 1))

    def key(self, key, text=None):
        params = {"type": "keyDown", "key": key}
        if text is not None:
            params["text"] = text
        else:
            params["type"] = "rawKeyDown"
            params["windowsVirtualKeyCode"] = 8
        self.page.call("Input.dispatchKeyEvent", params)
        self.page.call("Input.dispatchKeyEvent", {"type": "keyUp", "key": key})
        return self.answer()

    def click(self, selector):
        self.page.click(selector)
        return self.answer()


def load_figures(page, url):
    page.navigate(url)
    return page.evaluate("""(() => {
      const n = performance.getEntriesByType('navigation')[0];
      const paint = performance.getEntriesByName('first-contentful-paint')[0];
      return [n.domInteractive, n.domContentLoadedEventEnd, n.loadEventEnd,
              paint ? paint.startTime : -1];
    })()""")


def main():
    if len(sys.argv) != 2:
        print("usage: html_page_bench.py PAGE.html", file=sys.stderr)
        return 2
    chromium = find_chromium()
    if chromium is None:
        print("  browser part left out: chromium is not installed")
        return 0
    url = "file://" + os.path.abspath(sys.argv[1])
    browser = Browser(chromium)
    try:
        page = browser.new_page()
        page.call("Emulation.setDeviceMetricsOverride",
                  {"width": 1280, "height": 900, "deviceScaleFactor": 1, "mobile": False})
        loads = [load_figures(page, url) for _ in range(LOADS)]
        total = page.evaluate("JSON.parse(document.getElementById('catalogue-data').textContent).records.length")
        print("  in %s, %d rows" % (browser.call("Browser.getVersion")["product"], total))
        names = ["parsed", "script run", "load event", "first paint"]
        for i, name in enumerate(names):
            print("  load %-22s %s ms" % (name, ms(statistics.median(l[i] for l in loads))))

        page.evaluate(INSTRUMENT)
        timed = Timed(page)
        typed = {}
        for _ in range(ROUNDS):
            page.evaluate("document.getElementById('filter').focus()")
            for k, letter in enumerate("alien"):
                typed.setdefault("'%s' (%s)" % (letter, "alien"[:k + 1]), []).append(timed.key(letter, letter))
            for _ in range(4):
                typed.setdefault("Backspace (to 'a')", []).append(timed.key("Backspace"))
            typed.setdefault("Backspace (all rows)", []).append(timed.key("Backspace"))
            typed.setdefault("'e' (most rows)", []).append(timed.key("e", "e"))
            typed.setdefault("Backspace (from most)", []).append(timed.key("Backspace"))
        worst = 0.0
        for name, values in typed.items():
            worst = max(worst, max(values))
            print("  keystroke %-26s %s ms   (worst %.1f)" % (name, ms(statistics.median(values)), max(values)))
        shown = page.evaluate("document.getElementById('count').textContent")
        if not shown.startswith("%d of %d" % (total, total)):
            print("html_page_bench: the filter did not end empty: %s" % shown, file=sys.stderr)
            return 1

        sorts = {}
        for _ in range(ROUNDS):
            for head in ("year", "tape", "category", "title"):
                sorts.setdefault(head, []).append(timed.click("th[data-sort=%s] button" % head))
        for name, values in sorts.items():
            print("  sort by %-28s %s ms" % (name, ms(statistics.median(values))))

        records = []
        for _ in range(ROUNDS):
            records.append(timed.click("#recordings tbody tr:nth-child(3)"))
            page.evaluate("document.getElementById('record').close()")
        print("  record view %-24s %s ms" % ("", ms(statistics.median(records))))
        errors = page.errors()
        if errors:
            print("html_page_bench: the page reported errors: %s" % errors, file=sys.stderr)
            return 1
        verdict = "under" if worst < 100 else "OVER"
        print("  worst keystroke %.1f ms: %s the 100 ms aim" % (worst, verdict))
        return 0
    finally:
        browser.close()


if __name__ == "__main__":
    sys.exit(main())
