// Sensor measurements of analog-input channels (strain gauges, bridge sensors, thermocouples,
// resistance, current) through the library's channel settings: one kind per run, applied to
// every channel of the list, so the run has one unit.
#ifndef AXI_TOOL_SENSOR_SETTINGS_H
#define AXI_TOOL_SENSOR_SETTINGS_H

#include <CLI/CLI.hpp>
#include <string>
#include <vector>

namespace axitool {

struct SensorChoice {
  std::string kind = "voltage";  // one of SensorKinds()
  double excitation = 0.0;       // volts; 0: not given
  std::string excitationSource = "internal";
  int bridgeConfig = 0;              // strain: the bridge (0..6, quarter to full)
  double gaugeFactor = 2.0;          // strain
  double gaugeResistance = 350.0;    // strain, ohms
  double poisson = 0.3;              // strain
  double ratedOutput = 2.0;          // bridge sensor: mV/V at full scale
  double fullScale = 100.0;          // bridge sensor: the load at the rated output
  double excitationCurrent = 0.001;  // resistance: amperes of the internal source
};

const std::vector<std::string>& SensorKinds();

// The options of `acquire` that choose and describe the sensor.
void AddSensorOptions(CLI::App* command, SensorChoice& sensor);

// Refuses (usage) settings that do not go together, before anything is opened.
void CheckSensorChoice(const SensorChoice& sensor);

// The unit the run's values are in: "V", "m/m", "degC", "ohm", "A", or "units" of a bridge
// sensor's full scale.
std::string SensorUnits(const SensorChoice& sensor);

// Prepares each channel of an open analog-input task whose list is `channels`; a refusal is
// a device error naming the channel and the library's code.
void ApplySensor(int* task, const std::string& taskName, const std::vector<int>& channels,
                 const SensorChoice& sensor);

}  // namespace axitool

#endif
