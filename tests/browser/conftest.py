"""Fixtures of the browser tests: an `axi panel` server on a described simulated board,
and headless Chromium driven through chromedriver."""
import json
import os
import signal
import subprocess
import tempfile
import time

import pytest
from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common import utils
from selenium.webdriver.support.ui import WebDriverWait

# Board PANEL0: analog inputs with known signals, an output wired back to input 4, a
# digital output read back by the digital input. PANEL1: an input the driver cannot
# buffer enough for. Ramp: raw code 0 upward by 2 codes a scan.
RAMP_STEP_CODES = 2
DESCRIPTION = {
    "clock": "realtime",
    "boards": [{
        "name": "PANEL0", "model": "KR1108", "serial": 7,
        "subsystems": [
            {"type": 0, "element": 0, "channels": 8, "resolution": 16, "range": [-10.0, 10.0],
             "gains": [1, 2],
             "signals": {
                 "0": {"shape": "dc", "value": 1.25},
                 "1": {"shape": "dc", "value": -3.5},
                 "2": {"shape": "ramp", "start": 0, "step": RAMP_STEP_CODES},
                 "3": {"shape": "sine", "amplitude": 2.0, "frequency": 10.0},
                 "4": {"shape": "loopback", "board": "PANEL0", "type": 1, "element": 0,
                       "channel": 0},
                 "default": {"shape": "dc", "value": 0.0}}},
            {"type": 1, "element": 0, "channels": 2, "resolution": 16, "range": [-10.0, 10.0]},
            {"type": 2, "element": 0, "lines": 8,
             "signals": {"default": {"shape": "loopback", "board": "PANEL0", "type": 3}}},
            {"type": 3, "element": 0, "lines": 8},
            {"type": 5, "element": 0},
        ]},
        # A board whose driver has room for two buffers: a run's set-up fails in the library.
        {"name": "PANEL1", "model": "KR1108", "serial": 8,
         "subsystems": [{"type": 0, "element": 0, "channels": 2, "bufferLimit": 2}]}],
}


def tool_path():
    path = os.environ.get("AXI_TOOL")
    if not path:
        pytest.fail("AXI_TOOL names the axi binary (ctest sets it)")
    return path


def artifacts_dir():
    path = os.environ.get("AXI_BROWSER_ARTIFACTS") or tempfile.mkdtemp(prefix="axi-browser-")
    os.makedirs(path, exist_ok=True)
    return path


class Panel:
    """A running `axi panel`; its working folder is where recordings go."""

    def __init__(self, workdir):
        self.workdir = workdir
        config = os.path.join(workdir, "board.json")
        with open(config, "w") as f:
            json.dump(DESCRIPTION, f)
        env = dict(os.environ, VXSIM_CONFIG=config)
        self.process = subprocess.Popen([tool_path(), "panel", "--port", "0"], cwd=workdir,
                                        env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                        text=True)
        line = self.process.stdout.readline()
        if not line.startswith("axi panel: "):
            self.process.kill()
            pytest.fail("axi panel printed %r, stderr %r" % (line, self.process.stderr.read()))
        self.url = line.split(": ", 1)[1].strip()
        self.base = self.url.split("?")[0]
        self.token = self.url.split("token=")[1]
        self.port = int(self.base.rsplit(":", 1)[1].strip("/"))

    def interrupt(self, timeout=10):
        """Ctrl-C: returns the exit code."""
        self.process.send_signal(signal.SIGINT)
        return self.process.wait(timeout=timeout)

    def close(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()


@pytest.fixture
def panel(tmp_path):
    p = Panel(str(tmp_path))
    yield p
    p.close()


class LoopbackService(Service):
    """chromedriver reached at 127.0.0.1: a machine without /etc/hosts has no "localhost"."""

    @property
    def service_url(self):
        return f"http://127.0.0.1:{self.port}"

    def is_connectable(self):
        return utils.is_connectable(self.port, host="127.0.0.1")


def start_chromium(port):
    """Headless Chromium with its DevTools on 127.0.0.1:port, started here so chromedriver
    attaches to that address: launched by chromedriver, it would be reached at "localhost",
    which a machine without /etc/hosts cannot resolve."""
    arguments = ["/usr/bin/chromium", "--headless", "--disable-gpu", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update",
                 "--disable-sync", "--window-size=1300,1500",
                 "--remote-debugging-address=127.0.0.1", f"--remote-debugging-port={port}",
                 "--user-data-dir=" + tempfile.mkdtemp(prefix="axi-chromium-")]
    if os.geteuid() == 0:  # Chromium refuses to run as root with its sandbox
        arguments.append("--no-sandbox")
    chromium = subprocess.Popen(arguments + ["about:blank"], stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL)
    deadline = time.monotonic() + 30.0
    while not utils.is_connectable(port, host="127.0.0.1"):
        if chromium.poll() is not None or time.monotonic() > deadline:
            chromium.kill()
            pytest.fail(f"Chromium did not open its DevTools port {port}")
        time.sleep(0.05)
    return chromium


@pytest.fixture(scope="session")
def browser():
    port = utils.free_port()
    chromium = start_chromium(port)
    options = webdriver.ChromeOptions()
    options.debugger_address = f"127.0.0.1:{port}"
    try:
        driver = webdriver.Chrome(service=LoopbackService("/usr/bin/chromedriver"),
                                  options=options)
    except Exception:
        chromium.kill()
        raise
    yield driver
    driver.quit()
    chromium.terminate()
    try:
        chromium.wait(timeout=10)
    except subprocess.TimeoutExpired:
        chromium.kill()


class Page:
    """The panel's page in the browser, with waits on what it shows."""

    def __init__(self, driver, panel):
        self.driver = driver
        self.panel = panel
        driver.get(panel.url)
        self.wait_for(lambda: self.js("return document.getElementById('status').textContent")
                      == "connected" and self.js("return document.querySelectorAll('.ai-ch').length") > 0,
                      "the page to connect and show the board")

    def js(self, script, *args):
        return self.driver.execute_script(script, *args)

    def wait_for(self, condition, what, timeout=15):
        try:
            return WebDriverWait(self.driver, timeout, poll_frequency=0.05).until(
                lambda _: condition())
        except Exception:
            raise AssertionError("timed out waiting for %s; errors shown: %r" % (what, self.errors()))

    def errors(self):
        return self.js("return [...document.querySelectorAll('#errors li')].map(e => e.textContent)")

    def click(self, element_id):
        self.driver.find_element("id", element_id).click()

    def fill(self, element_id, value):
        e = self.driver.find_element("id", element_id)
        e.clear()
        e.send_keys(str(value))

    def start_input(self, channels, rate=1000, window="1"):
        self.js("""document.querySelectorAll('.ai-ch').forEach(b => b.checked = arguments[0].includes(Number(b.value)));
                   document.getElementById('ai-window').value = arguments[1];""", channels, window)
        self.fill("ai-rate", rate)
        self.click("ai-start")
        self.wait_for(lambda: self.js("return document.getElementById('ai-state').dataset.state") == "running",
                      "the input to run")

    def scans(self):
        return float(self.js("return document.getElementById('ai-state').dataset.scans || '0'"))

    def wait_scans(self, scans):
        self.wait_for(lambda: self.scans() >= scans, "%d scans" % scans)

    def stats(self):
        """{channel: {last, min, max, mean, rms, samples}} as the table shows them, read at once."""
        rows = self.js("""return [...document.querySelectorAll('#ai-stats tbody tr')].map(r => {
            const o = {channel: Number(r.dataset.channel), samples: Number(r.dataset.samples)};
            for (const k of ['last', 'min', 'max', 'mean', 'rms']) o[k] = Number(r.querySelector('.' + k).dataset.value);
            return o; })""")
        return {r["channel"]: r for r in rows}


@pytest.fixture
def page(browser, panel):
    p = Page(browser, panel)
    yield p
    browser.get("about:blank")  # closing the page ends its session
