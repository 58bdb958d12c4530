/*
 * Lets the command line choose one kind of measurement and sets it on the channels of an open
 * task. AddSensorOptions binds the options to a SensorChoice, CheckSensorChoice tests the
 * combination after parsing, and ApplySensor makes one library call per channel. SensorUnits names
 * the unit of the resulting values. The kind is carried as text, so a new kind must be added to
 * SensorKinds and to the comparisons in SensorUnits and ApplySensor, and to Excited if it needs a
 * bridge supply.
 */
#include "sensor_settings.h"

#include "axi/axi.h"
#include "number_format.h"
#include "strict_numbers.h"
#include "tool_error.h"

namespace axitool {

namespace {

// The kinds that need a supply voltage. CheckSensorChoice uses this to demand or refuse
// --excitation, and ApplySensor to mention the voltage in its error text.
bool Excited(const std::string& kind) {
  return kind == "strain" || kind == "bridge-sensor";
}

}  // namespace

const std::vector<std::string>& SensorKinds() {
  static const std::vector<std::string> kinds = {"voltage",      "strain",     "bridge-sensor",
                                                 "thermocouple", "resistance", "current"};
  return kinds;
}

void AddSensorOptions(CLI::App* command, SensorChoice& s) {
  command
      ->add_option("--sensor", s.kind,
                   "What every channel measures: volts, or a sensor (strain in m/m, a bridge "
                   "sensor in its full-scale units, a thermocouple in degC, resistance in ohm, "
                   "current in A)")
      ->check(CLI::IsMember(SensorKinds()))
      ->capture_default_str();
  // Above(0.0) refuses a typed 0, so an excitation of 0 after parsing can only mean that the
  // option was not given. The default is left out of the help for the same reason: 0 is not a
  // value the user may enter.
  AddRealOption(command, "--excitation", s.excitation,
                "Bridge excitation in volts, for --sensor strain and bridge-sensor (within the "
                "board's limits, see axi info)",
                Above(0.0, "V"), ShowDefault::kNo);
  command->add_option("--excitation-source", s.excitationSource, "Excitation source")
      ->check(CLI::IsMember({"internal", "external"}))
      ->capture_default_str();
  AddWholeOption(command, "--bridge-config", s.bridgeConfig,
                 "Strain bridge: 0, 1 quarter; 2, 3 half; 4, 5, 6 full", AXI_BRIDGE_QUARTER_I,
                 AXI_BRIDGE_FULL_III);
  AddRealOption(command, "--gauge-factor", s.gaugeFactor, "Strain gauge factor", Above(0.0, ""));
  AddRealOption(command, "--gauge-resistance", s.gaugeResistance, "Strain gauge resistance in ohms",
                Above(0.0, "ohm"));
  AddRealOption(command, "--poisson", s.poisson, "Poisson's ratio of the strained material",
                AtLeast(0.0, ""));
  AddRealOption(command, "--rated-output", s.ratedOutput,
                "Bridge sensor: output in mV/V at full scale", Above(0.0, "mV/V"));
  AddRealOption(command, "--full-scale", s.fullScale,
                "Bridge sensor: the load (in its units) at the rated output", Above(0.0, ""));
  AddRealOption(command, "--excitation-current", s.excitationCurrent,
                "Resistance: current of the internal source in amperes", Above(0.0, "A"));
}

void CheckSensorChoice(const SensorChoice& s) {
  // The exact comparison with 0.0 is sound because 0 is the untouched initial value, not the
  // result of a calculation.
  if (Excited(s.kind) && s.excitation == 0.0) {
    ThrowUsage("--sensor " + s.kind +
               " needs --excitation VOLTS: the bridge's supply (a bridge "
               "without one gives 0 V)");
  }
  // An excitation with, say, a thermocouple would otherwise be ignored without a word, since
  // ApplySensor passes it on only for the two bridge kinds.
  if (!Excited(s.kind) && s.excitation != 0.0) {
    ThrowUsage("--excitation drives a bridge: give --sensor strain or --sensor bridge-sensor");
  }
}

std::string SensorUnits(const SensorChoice& s) {
  if (s.kind == "strain") return "m/m";
  if (s.kind == "bridge-sensor") return "units";
  if (s.kind == "thermocouple") return "degC";
  if (s.kind == "resistance") return "ohm";
  if (s.kind == "current") return "A";
  // Voltage ends here, as would a kind missing from the list above. The plot depends on these
  // texts: it keeps the board's range as its axis for "V" and fits the axis to the data for the
  // others.
  return "V";
}

void ApplySensor(int* task, const std::string& taskName, const std::vector<int>& channels,
                 const SensorChoice& s) {
  // Voltage needs no sensor call, so the task is left as it was opened.
  if (s.kind == "voltage") return;
  const int source =
      s.excitationSource == "external" ? AXI_EXCITATION_EXTERNAL : AXI_EXCITATION_INTERNAL;
  for (const int channel : channels) {
    // Stays AXI_OK if no branch matches, in which case the check below has no error code to
    // report.
    int result = AXI_OK;
    if (s.kind == "strain") {
      // Gauge resistance, Poisson's ratio, no lead resistance or offset, the gauge factor,
      // no shunt calibration.
      result = AxiStrainChannelSettings(task, channel, s.bridgeConfig, source, s.excitation,
                                        s.gaugeResistance, s.poisson, 0.0, 0.0, s.gaugeFactor, 0.0);
    } else if (s.kind == "bridge-sensor") {
      // Rated output and full scale; no sensitivity, offset, zero balance or calibration.
      result = AxiBridgeSensorChannelSettings(task, channel, source, s.excitation, 0.0,
                                              s.ratedOutput, 0.0, 0.0, s.fullScale, 0.0);
    } else if (s.kind == "thermocouple") {
      result = AxiThermocoupleChannelSettings(task, channel, AXI_THERMOCOUPLE_TYPE_DEFAULT, 0,
                                              AXI_FILTER_NONE);
    } else if (s.kind == "resistance") {
      result = AxiResistanceChannelSettings(task, channel, s.excitationCurrent, 0);
    } else if (s.kind == "current") {
      result = AxiCurrentChannelSettings(task, channel, 0.0);
    }
    // Checked inside the loop so that the message can name the channel, for example "refused
    // strain on channel 3 at 5 V excitation". Channels earlier in the list have had their settings
    // call by then.
    Check(result, ExitClass::kDevice,
          taskName + " refused " + s.kind + " on channel " + std::to_string(channel) +
              (Excited(s.kind) ? " at " + Number(s.excitation) + " V excitation" : ""));
  }
}

}  // namespace axitool
