#include "engine/sensor_math.h"

#include <cmath>

#include "vxdaapi.h"

namespace vxsim {
namespace {

bool Finite(double v) {
  return std::isfinite(v);
}

}  // namespace

int VoltsToStrain(int bridgeConfig, double gf, double volts, double excitation, double nu,
                  double gageResistance, double leadResistance, double offsetVolts,
                  double shuntCalibration, double* strain) {
  if (strain == nullptr || bridgeConfig < 0 || bridgeConfig > 6) return VXE_INVALID_ARGUMENT;
  if (!Finite(volts) || !Finite(excitation) || !Finite(gf) || !Finite(offsetVolts) ||
      excitation == 0.0 || gf == 0.0) {
    return VXE_INVALID_ARGUMENT;
  }
  const double vr = (volts - offsetVolts) / excitation;
  double lead = 1.0;
  if (leadResistance != 0.0) {
    if (!(gageResistance > 0.0)) return VXE_INVALID_ARGUMENT;
    lead = 1.0 + leadResistance / gageResistance;
  }
  double numerator = 0.0;
  double denominator = 0.0;
  switch (bridgeConfig) {
    case 0:  // quarter bridge I
    case 1:  // quarter bridge II
      numerator = -4.0 * vr * lead;
      denominator = gf * (1.0 + 2.0 * vr);
      break;
    case 2:  // half bridge I
      numerator = -4.0 * vr * lead;
      denominator = gf * ((1.0 + nu) - 2.0 * vr * (nu - 1.0));
      break;
    case 3:  // half bridge II
      numerator = -2.0 * vr * lead;
      denominator = gf;
      break;
    case 4:  // full bridge I
      numerator = -vr;
      denominator = gf;
      break;
    case 5:  // full bridge II
      numerator = -2.0 * vr;
      denominator = gf * (nu + 1.0);
      break;
    default:  // full bridge III
      numerator = -2.0 * vr;
      denominator = gf * ((nu + 1.0) - vr * (nu - 1.0));
      break;
  }
  if (denominator == 0.0 || !Finite(denominator)) return VXE_INVALID_ARGUMENT;
  const double result =
      numerator / denominator * (shuntCalibration != 0.0 ? shuntCalibration : 1.0);
  if (!Finite(result)) return VXE_INVALID_ARGUMENT;
  *strain = result;
  return VX_OK;
}

int VoltsToBridgeUnits(double fullScale, double volts, double excitation, double sensitivity,
                       double offsetVolts, double zeroBalance, double ratedOutput,
                       double calibration, double* units) {
  if (units == nullptr || !Finite(volts) || !Finite(excitation) || excitation == 0.0) {
    return VXE_INVALID_ARGUMENT;
  }
  const double millivoltsPerVolt = (volts - offsetVolts) / excitation * 1000.0 - zeroBalance;
  double result = 0.0;
  if (ratedOutput != 0.0) {
    result = millivoltsPerVolt / ratedOutput * fullScale;
  } else if (sensitivity != 0.0) {
    result = millivoltsPerVolt / sensitivity;
  } else {
    return VXE_INVALID_ARGUMENT;
  }
  result *= calibration != 0.0 ? calibration : 1.0;
  if (!Finite(result)) return VXE_INVALID_ARGUMENT;
  *units = result;
  return VX_OK;
}

double StrainBridgeVolts(int bridgeConfig, double gf, double nu, double strain, double excitation) {
  const double g = gf * strain;
  double vr = 0.0;  // bridge output over excitation
  switch (bridgeConfig) {
    case 0:  // quarter bridge I
    case 1:  // quarter bridge II
      vr = -g / (4.0 + 2.0 * g);
      break;
    case 2:  // half bridge I
      vr = -g * (1.0 + nu) / (4.0 - 2.0 * g * (nu - 1.0));
      break;
    case 3:  // half bridge II
      vr = -g / 2.0;
      break;
    case 4:  // full bridge I
      vr = -g;
      break;
    case 5:  // full bridge II
      vr = -g * (nu + 1.0) / 2.0;
      break;
    case 6:  // full bridge III
      vr = -g * (nu + 1.0) / (2.0 - g * (nu - 1.0));
      break;
    default:
      return 0.0;
  }
  const double volts = vr * excitation;
  return Finite(volts) ? volts : 0.0;
}

double LoadBridgeVolts(double ratedOutput, double fullScale, double load, double excitation) {
  const double volts = load / fullScale * ratedOutput / 1000.0 * excitation;
  return Finite(volts) ? volts : 0.0;
}

}  // namespace vxsim
