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

// The bridge output volts of a strain gauge under `strain` in bridge configuration
// 0..6 (the inverse of VoltsToStrain without lead resistance, offset or shunt
// calibration). 0 where the configuration has no finite output for that strain.
double StrainBridgeVolts(int bridgeConfig, double gageFactor, double poisson, double strain,
                         double excitation);

// The output volts of a bridge sensor rated at `ratedOutput` mV/V for `fullScale` load.
double LoadBridgeVolts(double ratedOutput, double fullScale, double load, double excitation);

}  // namespace vxsim

#endif
