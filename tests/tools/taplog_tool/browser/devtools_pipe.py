"""Headless Chromium driven over the DevTools protocol, with Python's
standard library alone.

Chromium is started with --remote-debugging-pipe: it reads protocol
messages (JSON, each ended by a NUL byte) from its file descriptor 3 and
writes its answers and events to descriptor 4, so no port is opened and no
WebSocket is needed. One Browser is one Chromium with a fresh profile
folder; Browser.new_page() opens a tab and attaches to it.

    browser = Browser(find_chromium())
    page = browser.new_page()
    page.navigate("file:///tmp/page.html")
    page.evaluate("document.title")
    browser.close()
"""

import json
import os
import select
import shutil
import subprocess
import tempfile
import time

CHROMIUM_NAMES = ("chromium", "chromium-browser")


def find_chromium():
    """The Chromium program: $TAPLOG_CHROMIUM, or chromium on the PATH; None
    when there is none."""
    given = os.environ.get("TAPLOG_CHROMIUM")
    if given:
        return given if os.access(given, os.X_OK) else None
    for name in CHROMIUM_NAMES:
        found = shutil.which(name)
        if found:
            return found
    return None


def chromium_flags(profile):
    flags = [
        "--headless",
        "--disable-gpu",
        "--disable-quic",
        "--no-first-run",
        "--disable-background-networking",
        "--disable-component-update",
        "--disable-sync",
        "--user-data-dir=" + profile,
        "--remote-debugging-pipe",
    ]
    # Chromium's sandbox refuses to run as root; anyone else keeps it.
    if os.geteuid() == 0:
        flags.append("--no-sandbox")
    return flags


class ProtocolError(RuntimeError):
    pass


class Browser:
    def __init__(self, executable, timeout=60.0):
        self.timeout = timeout
        self.profile = tempfile.mkdtemp(prefix="taplog-chromium-")
        self.events = []
        self._next_id = 0
        self._buffer = b""
        commands_read, commands_write = os.pipe()
        answers_read, answers_write = os.pipe()

        def onto_3_and_4():
            os.dup2(commands_read, 3)
            os.dup2(answers_write, 4)

        self.log = open(os.path.join(self.profile, "chromium.log"), "wb")
        self.process = subprocess.Popen(
            [executable] + chromium_flags(self.profile) + ["about:blank"],
            stdin=subprocess.DEVNULL,
            stdout=self.log,
            stderr=self.log,
            preexec_fn=onto_3_and_4,
            pass_fds=(3, 4, commands_read, answers_write),
        )
        os.close(commands_read)
        os.close(answers_write)
        self._write = commands_write
        self._read = answers_read
        self.call("Browser.getVersion")

    # ------------------------------------------------------------ messages
    def _send(self, method, params, session):
        self._next_id += 1
        message = {"id": self._next_id, "method": method, "params": params or {}}
        if session:
            message["sessionId"] = session
        data = json.dumps(message).encode() + b"\0"
        while data:
            written = os.write(self._write, data)
            data = data[written:]
        return self._next_id

    def _receive(self, deadline):
        while b"\0" not in self._buffer:
            left = deadline - time.monotonic()
            if left <= 0:
                raise TimeoutError("Chromium did not answer in time")
            ready, _, _ = select.select([self._read], [], [], left)
            if not ready:
                continue
            chunk = os.read(self._read, 1 << 20)
            if not chunk:
                raise ProtocolError("Chromium closed its pipe (see %s)" % self.log.name)
            self._buffer += chunk
        message, _, self._buffer = self._buffer.partition(b"\0")
        return json.loads(message)

    def call(self, method, params=None, session=None, timeout=None):
        """Sends a command and gives its result; events met meanwhile are
        kept in self.events."""
        wanted = self._send(method, params, session)
        deadline = time.monotonic() + (timeout or self.timeout)
        while True:
            message = self._receive(deadline)
            if message.get("id") == wanted:
                if "error" in message:
                    raise ProtocolError("%s: %s" % (method, message["error"]))
                return message.get("result", {})
            if "method" in message:
                self.events.append(message)

    def wait_for_event(self, method, session=None, timeout=None, since=0):
        """The first event named method (of the session, when given) from
        position since of self.events on, waiting for it when needed."""
        deadline = time.monotonic() + (timeout or self.timeout)
        at = since
        while True:
            while at < len(self.events):
                event = self.events[at]
                at += 1
                if event["method"] == method and (session is None or event.get("sessionId") == session):
                    return event
            message = self._receive(deadline)
            if "method" in message:
                self.events.append(message)

    def new_page(self):
        target = self.call("Target.createTarget", {"url": "about:blank"})["targetId"]
        session = self.call("Target.attachToTarget", {"targetId": target, "flatten": True})["sessionId"]
        return Page(self, target, session)

    def close(self):
        try:
            self.call("Browser.close", timeout=10)
        except Exception:
            pass
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        os.close(self._write)
        os.close(self._read)
        self.log.close()
        shutil.rmtree(self.profile, ignore_errors=True)


class Page:
    """One tab: commands go to its session; its console errors, uncaught
    exceptions and failed loads are gathered in errors()."""

    def __init__(self, browser, target, session):
        self.browser = browser
        self.target = target
        self.session = session
        self.first_event = len(browser.events)
        for domain in ("Page", "Runtime", "Log"):
            self.call(domain + ".enable")

    def call(self, method, params=None, timeout=None):
        return self.browser.call(method, params, self.session, timeout)

    def close(self):
        self.browser.call("Target.closeTarget", {"targetId": self.target})

    def navigate(self, url, timeout=None):
        since = len(self.browser.events)
        result = self.call("Page.navigate", {"url": url})
        if result.get("errorText"):
            raise ProtocolError("cannot open %s: %s" % (url, result["errorText"]))
        self.browser.wait_for_event("Page.loadEventFired", self.session, timeout, since)

    def evaluate(self, expression, timeout=None):
        """The value of a JavaScript expression (a promise is awaited)."""
        result = self.call(
            "Runtime.evaluate",
            {"expression": expression, "returnByValue": True, "awaitPromise": True},
            timeout,
        )
        if "exceptionDetails" in result:
            raise ProtocolError("%s: %s" % (expression, result["exceptionDetails"]))
        return result["result"].get("value")

    def errors(self):
        """What the page reported as errors: uncaught exceptions, console
        errors and the browser's own error entries (a refused load, a
        content security policy violation)."""
        found = []
        for event in self.browser.events[self.first_event:]:
            if event.get("sessionId") != self.session:
                continue
            method, params = event["method"], event.get("params", {})
            if method == "Runtime.exceptionThrown":
                found.append("exception: %s" % params["exceptionDetails"])
            elif method == "Runtime.consoleAPICalled" and params.get("type") in ("error", "assert"):
                found.append("console.%s: %s" % (params["type"], params.get("args")))
            elif method == "Log.entryAdded" and params["entry"].get("level") == "error":
                found.append("log: %s" % params["entry"].get("text"))
        return found

    def events_named(self, method):
        return [e for e in self.browser.events[self.first_event:]
                if e.get("sessionId") == self.session and e["method"] == method]

    def click_at(self, x, y):
        for kind in ("mousePressed", "mouseReleased"):
            self.call("Input.dispatchMouseEvent",
                      {"type": kind, "x": x, "y": y, "button": "left", "clickCount": 1})

    def click(self, selector):
        """A real mouse click in the middle of the first element selector
        finds (scrolled into view first)."""
        box = self.evaluate(
            "(() => { const e = document.querySelector(%s); e.scrollIntoView({block: 'center'});"
            " const r = e.getBoundingClientRect(); return [r.left + r.width / 2, r.top + r.height / 2]; })()"
            % json.dumps(selector))
        self.click_at(box[0], box[1])

    def type_text(self, text):
        """Types text into the focused element, one key at a time."""
        for ch in text:
            self.call("Input.dispatchKeyEvent", {"type": "keyDown", "text": ch, "key": ch})
            self.call("Input.dispatchKeyEvent", {"type": "keyUp", "key": ch})
