// Board descriptions the tool tests run against: signals whose values are known at every
// sample (ramps, DC, a loopback from an output) on a clock running 20 times real time.
#ifndef AXI_TESTS_TOOL_DESCRIPTIONS_H
#define AXI_TESTS_TOOL_DESCRIPTIONS_H

namespace tooltest {

inline const char* kBenchDescription = R"({
  "clock": "realtime", "speed": 20,
  "boards": [
    { "name": "LB", "model": "KR1108", "text": "Loopback bench", "serial": 4242,
      "subsystems": [
        { "type": 0, "element": 0, "channels": 4, "resolution": 16, "range": [-10, 10],
          "gains": [1, 2], "clock": { "base": 20000000, "min": 1, "max": 200000 },
          "signals": {
            "0": { "shape": "loopback", "board": "LB", "type": 1, "element": 0, "channel": 0 },
            "1": { "shape": "ramp", "start": 100, "step": 1 },
            "2": { "shape": "dc", "value": 1.25 },
            "3": { "shape": "ramp", "start": 0, "step": 3 } } },
        { "type": 1, "element": 0, "channels": 2, "range": [-10, 10] },
        { "type": 2, "element": 0, "lines": 8, "signals": { "default": { "shape": "dc", "value": 165 } } },
        { "type": 3, "element": 0, "lines": 8 },
        { "type": 5, "element": 0, "signals": { "default": { "shape": "dc", "value": 12345 } } },
        { "type": 5, "element": 1,
          "signals": { "default": { "shape": "ramp", "start": 0, "step": 1, "rate": 2000 } } },
        { "type": 5, "element": 2, "capabilities": { "101": 1 },
          "signals": { "default": { "shape": "dc", "value": 4294967286 } } }
      ] },
    { "name": "SE", "subsystems": [ { "type": 0, "element": 0, "channels": 2,
                                      "capabilities": { "13": 0 } } ] }
  ]
})";

// Volts of a 16-bit binary code over -10..10 V at gain 1.
inline double VoltsOfCode(double code) {
  return code / 65536.0 * 20.0 - 10.0;
}

constexpr double kStep = 20.0 / 65536.0;  // one code

}  // namespace tooltest

#endif
