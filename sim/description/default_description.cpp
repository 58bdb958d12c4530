#include "description/default_description.h"

namespace vxsim {

const char* const kDefaultDescription = R"json({
  "clock": "realtime",
  "speed": 1.0,
  "boards": [
    {
      "name": "SIM0", "model": "KR1108", "text": "Simulated multifunction board",
      "text2": "rev A", "serial": 1001,
      "subsystems": [
        { "type": 0, "element": 0, "channels": 16, "resolution": 16, "encoding": 200,
          "range": [-10.0, 10.0], "gains": [1, 2, 4, 8],
          "clock": { "base": 20000000.0, "min": 0.5, "max": 500000.0 },
          "signals": { "15": { "shape": "loopback", "board": "SIM0", "type": 1, "element": 0,
                               "channel": 0 } } },
        { "type": 1, "element": 0, "channels": 2, "resolution": 16, "encoding": 200,
          "range": [-10.0, 10.0],
          "clock": { "base": 20000000.0, "min": 0.5, "max": 500000.0 } },
        { "type": 1, "element": 1, "channels": 1, "resolution": 8, "encoding": 200,
          "range": [-10.0, 10.0], "clock": null,
          "capabilities": { "9": 0, "16": 0, "17": 0, "21": 0, "24": 0, "25": 0, "35": 0,
                            "40": 0, "51": 0, "91": 0, "99": 0, "124": 0 } },
        { "type": 2, "element": 0, "lines": 8,
          "signals": { "default": { "shape": "loopback", "board": "SIM0", "type": 3,
                                    "element": 0, "channel": 0 } } },
        { "type": 3, "element": 0, "lines": 8 },
        { "type": 5, "element": 0 },
        { "type": 5, "element": 1 },
        { "type": 5, "element": 2, "capabilities": { "101": 1 },
          "signals": { "default": { "shape": "ramp", "start": 0, "step": 1, "rate": 100 } } },
        { "type": 5, "element": 3, "capabilities": { "101": 1 },
          "signals": { "default": { "shape": "ramp", "start": 0, "step": -1, "rate": 100 } } }
      ]
    },
    {
      "name": "SIM1", "model": "KR4416", "text": "Simulated sensor board",
      "text2": "rev B", "serial": 1002,
      "subsystems": [
        { "type": 0, "element": 0, "channels": 8, "resolution": 24, "encoding": 201,
          "range": [-10.0, 10.0], "gains": [1],
          "clock": { "base": 10000000.0, "min": 0.1, "max": 50000.0 },
          "capabilities": { "106": 1, "111": 1, "112": 1, "116": 1, "122": 1, "125": 1,
                            "134": 1, "135": 1, "136": 1, "137": 1.0, "138": 10.0,
                            "143": 1, "144": 1, "145": 1, "146": 1, "147": 1 },
          "values": { "105": [[0, 0], [1, 0], [2, 0], [3, 0], [4, 0], [5, 0], [6, 0], [7, 0]] },
          "teds": {
            "0": { "kind": "strain", "manufacturer": 17, "model": 3350, "versionLetter": "B",
                   "version": 2, "serial": 40001 },
            "1": { "kind": "bridge", "manufacturer": 17, "model": 4100, "versionLetter": "A",
                   "version": 1, "serial": 40002 }
          },
          "sensors": {
            "0": { "kind": "strain", "bridge": 0, "gaugeFactor": 2.0, "poisson": 0.3,
                   "strain": { "shape": "sine", "amplitude": 0.0005, "frequency": 1.0 } },
            "1": { "kind": "bridge", "ratedOutput": 2.0, "fullScale": 100.0,
                   "load": { "shape": "sine", "offset": 50.0, "amplitude": 25.0,
                             "frequency": 0.5 } },
            "2": { "kind": "temperature", "value": 23.5 },
            "3": { "kind": "resistance", "value": 110.0 },
            "4": { "kind": "current", "value": 0.012 }
          } }
      ]
    }
  ]
})json";

}  // namespace vxsim
