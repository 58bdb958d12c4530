// Copies the driver's decoded TEDS records into the host's records, field by field at
// the fixed byte offsets. Used by the direct path of the TEDS exports and by the
// analog-input subsystem's path through a task.
#pragma once

#include "axi/axi.h"
#include "vxdaapi.h"

namespace axi {

void CopyTedsStrain(const VxTedsStrainRecord& from, TedsBasicInfo* basic, TedsStrainInfo* strain);
void CopyTedsBridgeSensor(const VxTedsBridgeRecord& from, TedsBasicInfo* basic,
                          TedsBridgeSensorInfo* bridge);

}  // namespace axi
