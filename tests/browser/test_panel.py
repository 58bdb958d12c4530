"""The panel in headless Chromium against a described simulated board (see conftest.py):
what the page shows must be what the board produces, and what the page drives must reach
the board."""
import math
import os
import threading
import urllib.error
import urllib.request
from http.server import HTTPServer, SimpleHTTPRequestHandler

import h5py
import numpy as np
import pytest

from conftest import RAMP_STEP_CODES, Page, artifacts_dir

VOLTS_PER_CODE = 20.0 / 65536  # 16 bits over -10..10 V
RATE = 1000


def test_numbers_shown_match_the_simulated_signals(page, browser):
    page.start_input([0, 1, 2, 3], rate=RATE, window="1")
    # A full window (1 s) and then some, so the statistics cover whole sine periods.
    page.wait_scans(1.5 * RATE)
    stats = page.stats()
    assert stats[0]["samples"] == RATE  # the window holds exactly 1 s of scans
    for channel, level in [(0, 1.25), (1, -3.5)]:
        for key in ("last", "min", "max", "mean"):
            assert stats[channel][key] == pytest.approx(level, abs=VOLTS_PER_CODE)
        assert stats[channel]["rms"] == pytest.approx(abs(level), abs=VOLTS_PER_CODE)
    # 10 Hz sine of 2 V: whole periods in the window, so the mean is 0 and the RMS 2/sqrt(2).
    assert stats[3]["rms"] == pytest.approx(2.0 / math.sqrt(2.0), abs=0.005)
    assert stats[3]["mean"] == pytest.approx(0.0, abs=0.005)
    assert stats[3]["max"] == pytest.approx(2.0, abs=0.005)
    assert stats[3]["min"] == pytest.approx(-2.0, abs=0.005)

    # The ramp: its last value against the scans acquired, taken from one frame, twice.
    def ramp_point():
        return page.js("""const r = document.querySelector('#ai-stats tr[data-channel="2"] .last');
            return [Number(document.getElementById('ai-state').dataset.scans), Number(r.dataset.value)];""")
    scans0, volts0 = ramp_point()
    page.wait_scans(scans0 + 300)
    scans1, volts1 = ramp_point()
    slope = (volts1 - volts0) / (scans1 - scans0)  # volts per scan
    assert slope == pytest.approx(RAMP_STEP_CODES * VOLTS_PER_CODE, rel=1e-6)
    # The ramp starts at code 0 (-10 V): its last value tells the scans counted so far.
    assert volts1 == pytest.approx(-10.0 + (scans1 - 1) * RAMP_STEP_CODES * VOLTS_PER_CODE, abs=1e-6)

    browser.save_screenshot(os.path.join(artifacts_dir(), "panel.png"))

    # Pause freezes what is shown while frames go on arriving; resume goes on.
    received = lambda: int(page.js("return document.getElementById('ai-state').dataset.received"))
    page.click("ai-pause")
    frozen, shown = page.scans(), page.stats()
    arrived = received()
    page.wait_for(lambda: received() >= arrived + 5, "five frames more")
    assert page.scans() == frozen and page.stats() == shown
    page.click("ai-pause")
    page.wait_scans(frozen + 100)


def test_analog_output_reaches_the_input_wired_to_it(page):
    page.start_input([4], rate=RATE, window="0.1")
    page.fill("ao-0-dc", 2.5)
    page.click("ao-0-set")
    page.wait_for(lambda: abs(page.stats()[4]["mean"] - 2.5) <= VOLTS_PER_CODE
                  and page.stats()[4]["samples"] > 0, "2.5 V on input 4")
    assert page.stats()[4]["last"] == pytest.approx(2.5, abs=VOLTS_PER_CODE)
    assert "2.5 V" in page.js("return document.getElementById('ao-0-state').textContent")

    # A level outside the range is refused with its reason, and the output stays.
    page.fill("ao-0-dc", 12)
    page.click("ao-0-set")
    page.wait_for(lambda: any("outside the range" in e for e in page.errors()), "the refusal")
    page.wait_scans(page.scans() + 200)
    assert page.stats()[4]["mean"] == pytest.approx(2.5, abs=VOLTS_PER_CODE)

    # A 10 Hz sine of 1 V on 0.5 V, seen over a 1 s window of the input.
    page.js("document.getElementById('ai-window').value = '1';"
            "document.getElementById('ai-window').dispatchEvent(new Event('change'));")
    page.fill("ao-0-amplitude", 1)
    page.fill("ao-0-frequency", 10)
    page.fill("ao-0-offset", 0.5)
    page.click("ao-0-start")

    def sine_shown():
        s = page.stats()[4]
        return (s["samples"] >= RATE and abs(s["max"] - 1.5) < 0.01 and abs(s["min"] + 0.5) < 0.01
                and abs(s["mean"] - 0.5) < 0.01)
    page.wait_for(sine_shown, "the sine on input 4")
    rms = page.stats()[4]["rms"]
    assert rms == pytest.approx(math.sqrt(0.5 ** 2 + 0.5), abs=0.01)

    # Stop returns the output to 0 V.
    page.click("ao-0-stop")
    page.wait_for(lambda: page.js("return document.getElementById('ao-0-state').dataset.state") == "stopped",
                  "the output to stop")
    page.wait_for(lambda: abs(page.stats()[4]["last"]) <= VOLTS_PER_CODE, "0 V on input 4")


def test_toggled_digital_lines_show_on_the_input_reading_them_back(page):
    for line in (0, 5):
        page.click("dout-0-%d" % line)
    page.wait_for(lambda: page.js("return document.getElementById('din-0-hex').dataset.value") == "33",
                  "0x21 on the input")
    assert page.js("return document.getElementById('din-0-hex').textContent") == "0x21"
    assert page.js("return document.getElementById('dout-0-hex').textContent") == "0x21"
    lamps = page.js("return [...Array(8).keys()].map(l => document.getElementById('din-0-' + l).classList.contains('on'))")
    assert lamps == [True, False, False, False, False, True, False, False]
    page.click("dout-0-0")
    page.wait_for(lambda: page.js("return document.getElementById('din-0-hex').dataset.value") == "32",
                  "0x20 on the input")


def test_library_error_is_shown_with_its_code_and_the_run_ends(page):
    page.js("const b = document.getElementById('board'); b.value = 'PANEL1';"
            "b.dispatchEvent(new Event('change'));")
    page.wait_for(lambda: page.js("return document.getElementById('board-text').textContent").endswith("serial 8"),
                  "board PANEL1")
    page.wait_for(lambda: page.js("return document.querySelectorAll('.ai-ch').length") == 2, "its channels")
    page.click("ai-start")
    page.wait_for(lambda: page.js("return document.getElementById('ai-state').dataset.state") == "stopped"
                  and page.errors(), "the error")
    code = int(page.js("return document.querySelector('#errors li').dataset.code"))
    assert 0 < code < 1000  # the driver's code, passed through by the library
    assert ("error %d: " % code) in page.errors()[0]
    assert "refused a clocked run" in page.errors()[0]


def test_counter_counts_live(page):
    page.js("const m = document.getElementById('ctr-0-mode'); m.value = 'count';"
            "m.dispatchEvent(new Event('change'));")
    read = lambda: float(page.js("return document.getElementById('ctr-0-value').dataset.value || '-1'"))
    page.wait_for(lambda: read() > 0, "a count")
    first = read()
    page.wait_for(lambda: read() > first, "the count to grow")


def test_recording_holds_the_samples_the_page_reported(page, panel):
    page.start_input([0, 2], rate=RATE, window="1")
    page.fill("rec-file", "run.h5")
    page.click("rec-start")
    page.wait_for(lambda: page.js("return document.getElementById('rec-state').dataset.state") == "recording",
                  "the recording to start")
    page.wait_for(lambda: float(page.js("return document.getElementById('rec-scans').dataset.value")) >= 1500,
                  "1500 scans recorded")
    page.click("rec-stop")
    page.wait_for(lambda: page.js("return document.getElementById('rec-state').dataset.state") == "stopped",
                  "the recording to end")
    reported = int(page.js("return document.getElementById('rec-scans').dataset.value"))
    assert page.js("return document.getElementById('rec-path').textContent") == "run.h5"

    with h5py.File(os.path.join(panel.workdir, "run.h5"), "r") as f:
        data = f["acquisition"][...]
        assert list(f["acquisition"].attrs["channels"]) == [0, 2]
        assert f["acquisition"].attrs["rate_hz"][0] == RATE
    assert data.shape == (2, reported)
    assert np.all(np.abs(data[0] - 1.25) <= VOLTS_PER_CODE)
    # The ramp climbs by the same step from scan to scan (wrapping at the top): nothing lost.
    steps = np.diff(data[1])
    assert np.all(np.isclose(steps, RAMP_STEP_CODES * VOLTS_PER_CODE, atol=1e-9) | (steps < -19.0))

    # The same name again is refused: a recording never overwrites a file.
    page.click("rec-start")
    page.wait_for(lambda: any("the file exists" in e for e in page.errors()), "the refusal")


def test_closing_the_page_stops_its_runs_and_returns_outputs_to_zero(browser, panel):
    first = Page(browser, panel)
    first.start_input([4], rate=RATE, window="0.1")
    first.fill("ao-0-dc", -4)
    first.click("ao-0-set")
    first.wait_for(lambda: abs(first.stats()[4]["last"] + 4) <= VOLTS_PER_CODE, "-4 V on input 4")
    browser.get("about:blank")
    second = Page(browser, panel)
    second.start_input([4], rate=RATE, window="0.1")
    second.wait_scans(50)
    assert second.stats()[4]["last"] == pytest.approx(0.0, abs=VOLTS_PER_CODE)
    browser.get("about:blank")
    # Ctrl-C ends the server in order.
    assert panel.interrupt() == 0


@pytest.mark.parametrize("query", ["", "?token=", "?token=0123456789abcdef0123456789abcdef"])
def test_request_without_the_token_is_refused(panel, query):
    with pytest.raises(urllib.error.HTTPError) as refused:
        urllib.request.urlopen(panel.base + query, timeout=5)
    assert refused.value.code == 403
    with urllib.request.urlopen(panel.url, timeout=5) as page:
        assert page.status == 200 and b"axi panel" in page.read()


class _Site(SimpleHTTPRequestHandler):
    """A foreign web site: its page tries the panel's WebSocket with the right token."""
    target = ""

    def do_GET(self):
        body = ("<html><body><script>const ws = new WebSocket(%r);"
                "ws.onopen = () => document.title = 'opened';"
                "ws.onclose = (e) => document.title = 'closed ' + e.code;"
                "</script></body></html>" % self.target).encode()
        self.send_response(200)
        self.send_header("Content-Type", "text/html")
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


def test_websocket_from_a_foreign_origin_is_refused(browser, panel):
    _Site.target = "ws://127.0.0.1:%d/ws?token=%s" % (panel.port, panel.token)
    site = HTTPServer(("127.0.0.1", 0), _Site)
    thread = threading.Thread(target=site.serve_forever, daemon=True)
    thread.start()
    try:
        browser.get("http://127.0.0.1:%d/" % site.server_address[1])
        page = Page.__new__(Page)
        page.driver = browser
        page.wait_for(lambda: browser.title.startswith("closed") or browser.title == "opened",
                      "the WebSocket to be answered")
        assert browser.title == "closed 1006"  # the handshake was refused
    finally:
        site.shutdown()
        browser.get("about:blank")


@pytest.mark.parametrize("message, code, reason", [
    ("{not json", 1008, "malformed message: the message is not JSON"),
    ('{"cmd": "ao.dc", "element": 0, "channel": 0, "value": "2"}', 1008,
     'malformed message: "value" is not a number'),
    ('{"cmd": "launch"}', 1008, 'malformed message: unknown command "launch"'),
    ('{"cmd": "ao.dc", "pad": "%s"}' % ("x" * 5000), 1009, "message larger than 4096 bytes"),
    ('{"cmd": "ao.dc", "pad": "%s"}' % ("x" * 300000), 1009, "message larger than 4096 bytes"),
], ids=["not-json", "wrong-type", "unknown-command", "5000-bytes", "300000-bytes"])
def test_malformed_or_oversized_message_closes_the_connection_and_changes_nothing(page, message, code, reason):
    page.start_input([4], rate=RATE, window="0.1")
    page.fill("ao-0-dc", 1.5)
    page.click("ao-0-set")
    page.wait_for(lambda: abs(page.stats()[4]["last"] - 1.5) <= VOLTS_PER_CODE, "1.5 V on input 4")
    page.js("""window.probe = null;
        const ws = new WebSocket('ws://' + location.host + '/ws?token=' + arguments[0]);
        ws.onopen = () => ws.send(arguments[1]);
        ws.onclose = (e) => window.probe = {code: e.code, reason: e.reason};""", page.panel.token, message)
    page.wait_for(lambda: page.js("return window.probe") is not None, "the probe to be closed")
    closed = page.js("return window.probe")
    assert closed["code"] == code
    assert closed["reason"] == reason
    # The page's own connection and the output are as they were.
    page.wait_scans(page.scans() + 100)
    assert page.stats()[4]["last"] == pytest.approx(1.5, abs=VOLTS_PER_CODE)
    assert page.js("return document.getElementById('status').textContent") == "connected"


def test_command_line_refusals_and_the_warning_off_loopback(tmp_path):
    from conftest import tool_path
    import subprocess
    for arguments, code, text in [(["--listen", "localhost"], 2, "not an IPv4 or IPv6 address"),
                                  (["--port", "70000"], 2, "ports are 0..65535"),
                                  (["--board", "NOPE"], 3, "NOPE")]:
        done = subprocess.run([tool_path(), "panel"] + arguments, cwd=str(tmp_path), timeout=30,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        assert done.returncode == code, (arguments, done.stderr)
        assert text in done.stderr
    # Any address but loopback is served with a warning; the URL names loopback for 0.0.0.0.
    process = subprocess.Popen([tool_path(), "panel", "--listen", "0.0.0.0"], cwd=str(tmp_path),
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    try:
        warning = process.stderr.readline()
        line = process.stdout.readline()
        assert "warning" in warning and "other machines" in warning
        assert line.startswith("axi panel: http://127.0.0.1:")
        with urllib.request.urlopen(line.split(": ", 1)[1].strip(), timeout=5) as page:
            assert page.status == 200
    finally:
        process.send_signal(2)
        assert process.wait(timeout=10) == 0
