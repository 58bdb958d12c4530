// The driver's unit conversions for strain gauges and bridge sensors.
#ifndef VXSIM_SENSOR_MATH_H
#define VXSIM_SENSOR_MATH_H

namespace vxsim {

// Strain from bridge output volts. Vr = (volts - offset) / excitation; bridge
// configurations 0 quarter I, 1 quarter II, 2 half I, 3 half II, 4 full I, 5 full II,
// 6 full III; lead resistance and shunt calibration (0 = none) correct the result.
// 0 or a driver code (bad configuration, zero excitation or gage factor).
int VoltsToStrain(int bridgeConfig, double gageFactor, double volts, double excitation,
                  double poisson, double gageResistance, double leadResistance, double offsetVolts,
                  double shuntCalibration, double* strain);

// Engineering units of a bridge sensor: its output in mV/V less the zero balance, over
// the rated output (mV/V at full scale) times full scale, or over the sensitivity
// (mV/V per unit) when no rated output is given; times the calibration (0 = none).
int VoltsToBridgeUnits(double fullScale, double volts, double excitation, double sensitivity,
                       double offsetVolts, double zeroBalance, double ratedOutput,
                       double calibration, double* units);

}  // namespace vxsim

#endif
