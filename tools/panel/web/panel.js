// The page of `axi panel`: JSON commands to the server, binary envelope frames back.
"use strict";
(function () {
  const $ = (id) => document.getElementById(id);
  const token = new URLSearchParams(location.search).get("token") || "";
  const colours = ["#1f77b4", "#d62728", "#2ca02c", "#9467bd", "#ff7f0e", "#17becf", "#8c564b",
    "#e377c2", "#7f7f7f", "#bcbd22", "#393b79", "#637939", "#8c6d31", "#843c39", "#7b4173",
    "#3182bd"];
  let ws = null;
  let board = null;

  function send(message) {
    if (ws && ws.readyState === WebSocket.OPEN) ws.send(JSON.stringify(message));
  }
  function el(tag, attributes, text) {
    const e = document.createElement(tag);
    for (const [k, v] of Object.entries(attributes || {})) e.setAttribute(k, v);
    if (text !== undefined) e.textContent = text;
    return e;
  }
  function fmt(v, digits) {
    return Number.isFinite(v) ? v.toFixed(digits === undefined ? 4 : digits) : "-";
  }
  function showError(m) {
    $("errors-box").hidden = false;
    const text = (m.code ? "error " + m.code + ": " : "") + m.text;
    const item = el("li", { "data-code": String(m.code), "data-where": m.where },
      m.where + ": " + text);
    $("errors").appendChild(item);
  }
  $("errors-clear").onclick = () => { $("errors").textContent = ""; $("errors-box").hidden = true; };

  // ---- The board and its subsystems ----
  function subsystems(type) {
    return board ? board.subsystems.filter((s) => s.type === type) : [];
  }
  function showBoard(b) {
    board = b;
    $("board").value = b.name;
    $("board-text").textContent = b.model + ", " + b.text + (b.text2 ? " (" + b.text2 + ")" : "") +
      ", serial " + b.serial;
    const body = $("subsystem-table").tBodies[0];
    body.textContent = "";
    for (const s of b.subsystems) {
      const row = el("tr");
      row.appendChild(el("td", {}, s.type + " " + s.element));
      row.appendChild(el("td", {}, String(s.channels)));
      row.appendChild(el("td", {}, s.resolution + " bits"));
      row.appendChild(el("td", {}, s.ranges.map((r) => r[0] + ".." + r[1] + " V").join(", ") || "-"));
      row.appendChild(el("td", {}, s.clock ? Number(s.clock.min.toPrecision(4)) + " Hz to " + s.clock.max + " Hz" : "-"));
      body.appendChild(row);
    }
    buildAnalogInput();
    buildAnalogOutputs();
    buildDigital();
    buildCounters();
  }
  $("board").onchange = () => send({ cmd: "board", name: $("board").value });

  // ---- Analog input ----
  const ai = { running: false, paused: false, channels: [], n: 0, rate: 0, spb: 0, cap: 0,
    index: null, mins: [], maxs: [], sums: [], squares: [], last: [], newest: -1, scans: 0 };

  function buildAnalogInput() {
    const s = subsystems("analog-input")[0];
    $("ai").hidden = !s;
    if (!s) return;
    const box = $("ai-channels");
    box.querySelectorAll("label").forEach((l) => l.remove());
    for (let c = 0; c < s.channels; ++c) {
      const label = el("label");
      const box1 = el("input", { type: "checkbox", class: "ai-ch", value: String(c) });
      box1.checked = c < 4;
      label.appendChild(box1);
      label.appendChild(document.createTextNode(" " + c));
      box.appendChild(label);
    }
    const range = $("ai-range");
    range.textContent = "";
    const ranges = s.ranges.length ? s.ranges : [[-10, 10]];
    for (const r of ranges) range.appendChild(el("option", { value: r[0] + ":" + r[1] }, r[0] + " to " + r[1] + " V"));
    const gain = $("ai-gain");
    gain.textContent = "";
    for (const g of s.gains || [1]) gain.appendChild(el("option", { value: String(g) }, String(g)));
    if (s.clock) $("ai-rate").max = String(s.clock.max);
  }
  function windowSeconds() { return Number($("ai-window").value); }

  $("ai-start").onclick = () => {
    const channels = [...document.querySelectorAll(".ai-ch")].filter((b) => b.checked)
      .map((b) => Number(b.value));
    const [lo, hi] = $("ai-range").value.split(":").map(Number);
    send({ cmd: "ai.start", channels: channels, rangeMin: lo, rangeMax: hi,
      gain: Number($("ai-gain").value), rate: Number($("ai-rate").value), window: windowSeconds() });
  };
  $("ai-stop").onclick = () => send({ cmd: "ai.stop" });
  $("ai-pause").onclick = () => {
    ai.paused = !ai.paused;
    $("ai-pause").textContent = ai.paused ? "Resume" : "Pause";
    if (!ai.paused && ai.running) show();
  };
  $("ai-window").onchange = () => {
    send({ cmd: "ai.window", seconds: windowSeconds() });
    ai.spb = 0;  // the ring starts again with the next frame
  };
  for (const id of ["ai-autoscale", "ai-ymin", "ai-ymax"]) $(id).onchange = () => draw();

  function aiStarted(m) {
    ai.running = true;
    ai.channels = m.channels;
    ai.n = m.channels.length;
    ai.rate = m.rate;
    ai.spb = 0;
    $("ai-state").textContent = "running at " + m.rate + " Hz";
    $("ai-state").dataset.rate = String(m.rate);
    const body = $("ai-stats").tBodies[0];
    body.textContent = "";
    m.channels.forEach((c, i) => {
      const row = el("tr", { "data-channel": String(c) });
      const name = el("td");
      name.appendChild(el("span", { class: "swatch", style: "background:" + colours[i % colours.length] }));
      name.appendChild(document.createTextNode("ai" + c));
      row.appendChild(name);
      for (const k of ["last", "min", "max", "mean", "rms"]) row.appendChild(el("td", { class: k }, "-"));
      body.appendChild(row);
    });
  }

  function resetRing(n, spb, rate) {
    ai.n = n;
    ai.spb = spb;
    ai.cap = Math.max(1, Math.ceil(windowSeconds() * rate / spb));
    ai.index = new Float64Array(ai.cap).fill(-1);
    ai.mins = []; ai.maxs = []; ai.sums = []; ai.squares = [];
    for (let c = 0; c < n; ++c) {
      ai.mins.push(new Float32Array(ai.cap));
      ai.maxs.push(new Float32Array(ai.cap));
      ai.sums.push(new Float64Array(ai.cap));
      ai.squares.push(new Float64Array(ai.cap));
    }
    ai.newest = -1;
  }

  // Frame layout: see tools/panel/envelope.cpp.
  function onFrame(buffer) {
    ai.received = (ai.received || 0) + 1;
    $("ai-state").dataset.received = String(ai.received);
    if (!ai.running) return;
    const v = new DataView(buffer);
    if (v.getUint32(0, true) !== 0x31584541) return;
    const n = v.getUint32(4, true), bins = v.getUint32(8, true), spb = v.getUint32(12, true);
    const first = v.getFloat64(16, true), rate = v.getFloat64(24, true);
    ai.scans = v.getFloat64(32, true);
    if (spb !== ai.spb || n !== ai.n) resetRing(n, spb, rate);
    let at = 40;
    ai.last = [];
    for (let c = 0; c < n; ++c, at += 8) ai.last.push(v.getFloat64(at, true));
    for (let b = 0; b < bins; ++b) {
      const index = first + b;
      const slot = index % ai.cap;
      ai.index[slot] = index;
      for (let c = 0; c < n; ++c, at += 24) {
        ai.mins[c][slot] = v.getFloat32(at, true);
        ai.maxs[c][slot] = v.getFloat32(at + 4, true);
        ai.sums[c][slot] = v.getFloat64(at + 8, true);
        ai.squares[c][slot] = v.getFloat64(at + 16, true);
      }
    }
    if (bins > 0) ai.newest = Math.max(ai.newest, first + bins - 1);
    // While paused the bins are kept but not shown, so Resume shows no gap.
    if (!ai.paused) show();
  }
  function show() {
    $("ai-state").dataset.scans = String(ai.scans);
    draw();
    updateStats();
  }

  // Bins of the window, oldest first, as slots (-1 where a bin is missing).
  function windowSlots() {
    const slots = [];
    if (ai.newest < 0) return slots;
    for (let index = ai.newest - ai.cap + 1; index <= ai.newest; ++index) {
      if (index < 0) { slots.push(-1); continue; }
      const slot = index % ai.cap;
      slots.push(ai.index[slot] === index ? slot : -1);
    }
    return slots;
  }

  function updateStats() {
    const slots = windowSlots().filter((s) => s >= 0);
    const rows = $("ai-stats").tBodies[0].rows;
    for (let c = 0; c < ai.n && c < rows.length; ++c) {
      let mn = Infinity, mx = -Infinity, sum = 0, sq = 0;
      for (const s of slots) {
        mn = Math.min(mn, ai.mins[c][s]);
        mx = Math.max(mx, ai.maxs[c][s]);
        sum += ai.sums[c][s];
        sq += ai.squares[c][s];
      }
      const count = slots.length * ai.spb;
      const values = { last: ai.last[c], min: mn, max: mx, mean: count ? sum / count : NaN,
        rms: count ? Math.sqrt(sq / count) : NaN };
      for (const [k, value] of Object.entries(values)) {
        const cell = rows[c].querySelector("." + k);
        cell.textContent = fmt(value);
        cell.dataset.value = String(value);
      }
      rows[c].dataset.samples = String(count);
    }
  }

  function draw() {
    const canvas = $("ai-plot");
    const width = canvas.clientWidth || 1000;
    if (canvas.width !== width) canvas.width = width;
    const height = canvas.height;
    const g = canvas.getContext("2d");
    g.clearRect(0, 0, width, height);
    const slots = windowSlots();
    let lo = Number($("ai-ymin").value), hi = Number($("ai-ymax").value);
    if ($("ai-autoscale").checked && slots.length) {
      lo = Infinity; hi = -Infinity;
      for (let c = 0; c < ai.n; ++c) {
        for (const s of slots) {
          if (s < 0) continue;
          lo = Math.min(lo, ai.mins[c][s]);
          hi = Math.max(hi, ai.maxs[c][s]);
        }
      }
      if (!Number.isFinite(lo)) { lo = -1; hi = 1; }
      const margin = Math.max((hi - lo) * 0.05, 1e-3);
      lo -= margin; hi += margin;
    }
    if (!(hi > lo)) hi = lo + 1;
    const left = 60, plotWidth = width - left - 10, top = 10, plotHeight = height - 40;
    const y = (volts) => top + (hi - volts) / (hi - lo) * plotHeight;
    // Axes: five volt lines, and the window's time from its start.
    g.strokeStyle = "#e3e7ec"; g.fillStyle = "#5b6575"; g.font = "11px sans-serif"; g.lineWidth = 1;
    for (let i = 0; i <= 4; ++i) {
      const volts = lo + (hi - lo) * i / 4, yy = Math.round(y(volts)) + 0.5;
      g.beginPath(); g.moveTo(left, yy); g.lineTo(left + plotWidth, yy); g.stroke();
      g.fillText(volts.toPrecision(4) + " V", 4, yy + 4);
    }
    const seconds = windowSeconds();
    for (let i = 0; i <= 5; ++i) {
      const xx = left + plotWidth * i / 5;
      g.textAlign = i === 0 ? "left" : i === 5 ? "right" : "center";
      g.fillText((seconds * i / 5).toPrecision(3) + " s", xx, top + plotHeight + 16);
      g.textAlign = "left";
    }
    if (!slots.length) return;
    // Each pixel column shows the lowest and the highest value of its bins: a glitch one
    // sample wide still gets its column.
    for (let c = 0; c < ai.n; ++c) {
      g.fillStyle = colours[c % colours.length];
      const mins = ai.mins[c], maxs = ai.maxs[c];
      for (let x = 0; x < plotWidth; ++x) {
        const b0 = Math.floor(x * slots.length / plotWidth);
        const b1 = Math.max(b0 + 1, Math.floor((x + 1) * slots.length / plotWidth));
        let mn = Infinity, mx = -Infinity;
        for (let b = b0; b < b1; ++b) {
          const s = slots[b];
          if (s < 0) continue;
          mn = Math.min(mn, mins[s]);
          mx = Math.max(mx, maxs[s]);
        }
        if (mn > mx) continue;
        const y0 = y(mx), y1 = y(mn);
        g.fillRect(left + x, y0, 1, Math.max(1, y1 - y0));
      }
    }
  }

  $("rec-start").onclick = () => send({ cmd: "record.start", file: $("rec-file").value });
  $("rec-stop").onclick = () => send({ cmd: "record.stop" });
  function recordState(m) {
    $("rec-state").textContent = m.state;
    $("rec-state").dataset.state = m.state;
    $("rec-path").textContent = m.path;
    $("rec-scans").textContent = String(m.scans);
    $("rec-scans").dataset.value = String(m.scans);
  }

  // ---- Analog outputs ----
  function buildAnalogOutputs() {
    const part = $("ao");
    part.querySelectorAll(".element").forEach((e) => e.remove());
    for (const s of subsystems("analog-output")) {
      const e = s.element;
      const range = s.ranges.length ? s.ranges[0] : [-10, 10];
      const box = el("div", { class: "element", id: "ao-" + e, "data-element": String(e) });
      box.appendChild(el("div", {}, "Element " + e + ": " + s.channels + " channel(s), " +
        range[0] + ".." + range[1] + " V" + (s.clock ? "" : ", DC only")));
      const row1 = el("div", { class: "row" });
      const channel = el("select", { id: "ao-" + e + "-channel" });
      for (let c = 0; c < s.channels; ++c) channel.appendChild(el("option", { value: String(c) }, "channel " + c));
      row1.appendChild(channel);
      const dc = el("input", { id: "ao-" + e + "-dc", type: "number", step: "any", value: "0",
        min: String(range[0]), max: String(range[1]) });
      const setDc = el("button", { id: "ao-" + e + "-set", type: "button" }, "Set DC");
      row1.appendChild(el("span", {}, "DC (V)")); row1.appendChild(dc); row1.appendChild(setDc);
      box.appendChild(row1);
      const row2 = el("div", { class: "row" });
      const shape = el("select", { id: "ao-" + e + "-shape" });
      for (const name of ["sine", "square", "triangle"]) shape.appendChild(el("option", { value: name }, name));
      const amplitude = el("input", { id: "ao-" + e + "-amplitude", type: "number", step: "any", value: "1" });
      const frequency = el("input", { id: "ao-" + e + "-frequency", type: "number", step: "any", value: "10" });
      const offset = el("input", { id: "ao-" + e + "-offset", type: "number", step: "any", value: "0" });
      const start = el("button", { id: "ao-" + e + "-start", type: "button" }, "Start");
      row2.appendChild(shape);
      row2.appendChild(el("span", {}, "amplitude (V)")); row2.appendChild(amplitude);
      row2.appendChild(el("span", {}, "frequency (Hz)")); row2.appendChild(frequency);
      row2.appendChild(el("span", {}, "offset (V)")); row2.appendChild(offset);
      row2.appendChild(start);
      if (!s.clock) for (const x of [shape, amplitude, frequency, offset, start]) x.disabled = true;
      box.appendChild(row2);
      const row3 = el("div", { class: "row" });
      const stop = el("button", { id: "ao-" + e + "-stop", type: "button" }, "Stop (0 V)");
      row3.appendChild(stop);
      row3.appendChild(el("span", { id: "ao-" + e + "-state", class: "state" }, "idle"));
      box.appendChild(row3);
      part.appendChild(box);
      setDc.onclick = () => send({ cmd: "ao.dc", element: e, channel: Number(channel.value), value: Number(dc.value) });
      start.onclick = () => send({ cmd: "ao.wave", element: e, channel: Number(channel.value),
        shape: shape.value, amplitude: Number(amplitude.value), frequency: Number(frequency.value),
        offset: Number(offset.value) });
      stop.onclick = () => send({ cmd: "ao.stop", element: e });
    }
  }
  function outputState(m) {
    const state = $("ao-" + m.element + "-state");
    if (!state) return;
    state.dataset.state = m.state;
    if (m.state === "dc") state.textContent = "channel " + m.channel + " at " + m.value + " V";
    else if (m.state === "stopped") state.textContent = "stopped, 0 V";
    else state.textContent = m.state + " at " + m.value + " Hz on channel " + m.channel;
  }

  // ---- Digital ports ----
  function buildDigital() {
    const part = $("dio");
    part.querySelectorAll(".port").forEach((e) => e.remove());
    for (const s of subsystems("digital-output").concat(subsystems("digital-input"))) {
      const output = s.type === "digital-output";
      const id = (output ? "dout-" : "din-") + s.element;
      const box = el("div", { class: "port", id: id });
      box.appendChild(el("div", {}, (output ? "Output" : "Input") + " port " + s.element +
        ": value "));
      const hex = el("code", { id: id + "-hex", "data-value": "0" }, "0x00");
      box.firstChild.appendChild(hex);
      const lines = el("div", { class: "lines" });
      for (let l = s.resolution - 1; l >= 0; --l) {
        const line = el("label", { class: "line" });
        if (output) {
          const toggle = el("input", { type: "checkbox", id: id + "-" + l, "data-line": String(l) });
          toggle.onchange = () => {
            let value = 0;
            lines.querySelectorAll("input").forEach((t) => { if (t.checked) value += 2 ** Number(t.dataset.line); });
            send({ cmd: "dout", element: s.element, value: value });
          };
          line.appendChild(toggle);
        } else {
          line.appendChild(el("span", { class: "lamp", id: id + "-" + l }));
        }
        line.appendChild(document.createTextNode(String(l)));
        lines.appendChild(line);
      }
      box.appendChild(lines);
      part.appendChild(box);
    }
  }
  function portValue(prefix, m) {
    const hex = $(prefix + m.element + "-hex");
    if (!hex) return;
    hex.textContent = "0x" + m.value.toString(16).toUpperCase().padStart(Math.ceil(m.lines / 4), "0");
    hex.dataset.value = String(m.value);
    for (let l = 0; l < m.lines; ++l) {
      const e = $(prefix + m.element + "-" + l);
      if (!e) continue;
      const on = Math.floor(m.value / 2 ** l) % 2 === 1;
      if (prefix === "din-") e.classList.toggle("on", on); else e.checked = on;
    }
  }

  // ---- Counters ----
  function buildCounters() {
    const part = $("counters");
    part.querySelectorAll(".element").forEach((e) => e.remove());
    for (const s of subsystems("counter-timer")) {
      const e = s.element;
      const box = el("div", { class: "element row", id: "ctr-" + e });
      box.appendChild(el("span", {}, "Counter " + e));
      const mode = el("select", { id: "ctr-" + e + "-mode" });
      for (const name of ["off", "count", "frequency", "period"]) mode.appendChild(el("option", { value: name }, name));
      mode.onchange = () => send({ cmd: "counter", element: e, mode: mode.value });
      box.appendChild(mode);
      box.appendChild(el("span", { id: "ctr-" + e + "-value", class: "value" }, "-"));
      part.appendChild(box);
    }
  }
  function counterValue(m) {
    const value = $("ctr-" + m.element + "-value");
    if (!value) return;
    $("ctr-" + m.element + "-mode").value = m.mode;
    if (m.value === undefined) { if (m.mode === "off") value.textContent = "-"; return; }
    const unit = m.mode === "frequency" ? " Hz" : m.mode === "period" ? " s" : " counts";
    value.textContent = (m.mode === "count" ? String(m.value) : m.value.toPrecision(6)) + unit;
    value.dataset.value = String(m.value);
  }

  // ---- The connection ----
  function onMessage(m) {
    switch (m.type) {
      case "boards":
        $("board").textContent = "";
        for (const name of m.boards) $("board").appendChild(el("option", { value: name }, name));
        break;
      case "board": ai.running = false; $("ai-state").textContent = "stopped"; showBoard(m.board); break;
      case "ai":
        if (m.state === "running") aiStarted(m);
        else { ai.running = false; $("ai-state").textContent = "stopped"; }
        $("ai-state").dataset.state = m.state;
        break;
      case "record": recordState(m); break;
      case "ao": outputState(m); break;
      case "din": portValue("din-", m); break;
      case "dout": portValue("dout-", m); break;
      case "counter": counterValue(m); break;
      case "error": showError(m); break;
    }
  }
  function connect() {
    ws = new WebSocket("ws://" + location.host + "/ws?token=" + encodeURIComponent(token));
    ws.binaryType = "arraybuffer";
    ws.onopen = () => {
      $("status").textContent = "connected";
      $("status").className = "status open";
      send({ cmd: "hello" });
    };
    ws.onmessage = (event) => {
      if (typeof event.data === "string") onMessage(JSON.parse(event.data));
      else onFrame(event.data);
    };
    ws.onclose = (event) => {
      $("status").textContent = "disconnected" + (event.reason ? ": " + event.reason : "");
      $("status").className = "status closed";
      $("status").dataset.code = String(event.code);
    };
  }
  connect();
})();
