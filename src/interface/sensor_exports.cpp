// Sensor channel settings of analog input, and the TEDS exports.
#include "axi/axi.h"
#include "base/ax_exception.h"
#include "interface/export_frame.h"
#include "subsystem/teds_records.h"
#include "task/task.h"

using axi::AnyNull;
using axi::ArgumentChecks;
using axi::AxTask;
using axi::TaskExport;

namespace {

// The excitation and the six parameters the strain and bridge-sensor settings share.
void DescribeExcitation(axi::ExportArgs& args, int excitationSource, double excitationVoltage,
                        double param1, double param2, double param3, double param4, double param5,
                        double param6) {
  args.In("excitationSource", excitationSource)
      .In("excitationVoltage", excitationVoltage)
      .In("param1", param1)
      .In("param2", param2)
      .In("param3", param3)
      .In("param4", param4)
      .In("param5", param5)
      .In("param6", param6);
}

// The shunt and termination resistors: one channel's resistor switched on or off.
int ResistorExport(const char* name, const char* entryText, int* taskHandle, int channel,
                   unsigned char enable, int (AxTask::*set)(int, unsigned char)) {
  return axi::TracedTaskExport(
      name,
      [&](axi::ExportArgs& args) {
        args.Handle(taskHandle).In("channel", channel).In("enable", enable);
      },
      entryText, taskHandle, [&](AxTask& task) { return (task.*set)(channel, enable); });
}

}  // namespace

int AxiStrainChannelSettings(int* taskHandle, int channel, int bridgeConfig, int excitationSource,
                             double excitationVoltage, double param1, double param2, double param3,
                             double param4, double param5, double param6) {
  return axi::TracedTaskExport(
      "AxiStrainChannelSettings",
      [&](axi::ExportArgs& args) {
        args.Handle(taskHandle).In("channel", channel).In("bridgeConfig", bridgeConfig);
        DescribeExcitation(args, excitationSource, excitationVoltage, param1, param2, param3,
                           param4, param5, param6);
      },
      "Entering AxiStrainChannelSettings()", taskHandle,
      [&](AxTask& task) {
        return task.StrainSettings(channel, bridgeConfig, excitationSource, excitationVoltage,
                                   param1, param2, param3, param4, param5, param6);
      });
}

int AxiBridgeSensorChannelSettings(int* taskHandle, int channel, int excitationSource,
                                   double excitationVoltage, double param1, double param2,
                                   double param3, double param4, double param5, double param6) {
  return axi::TracedTaskExport(
      "AxiBridgeSensorChannelSettings",
      [&](axi::ExportArgs& args) {
        args.Handle(taskHandle).In("channel", channel);
        DescribeExcitation(args, excitationSource, excitationVoltage, param1, param2, param3,
                           param4, param5, param6);
      },
      "Entering AxiBridgeSensorChannelSettings()", taskHandle,
      [&](AxTask& task) {
        return task.SensorSettings(channel, excitationSource, excitationVoltage, param1, param2,
                                   param3, param4, param5, param6);
      });
}

int AxiSetShuntResistor(int* taskHandle, int channel, unsigned char enable) {
  return ResistorExport("AxiSetShuntResistor", "Entering AxiSetShuntResistor()", taskHandle,
                        channel, enable, &AxTask::SetShuntResistor);
}

int AxiThermocoupleChannelSettings(int* taskHandle, int channel, int thermocoupleType,
                                   unsigned char unusedFlag, int filterType) {
  return axi::TracedTaskExport(
      "AxiThermocoupleChannelSettings",
      [&](axi::ExportArgs& args) {
        args.Handle(taskHandle)
            .In("channel", channel)
            .In("thermocoupleType", thermocoupleType)
            .In("unusedFlag", unusedFlag)
            .In("filterType", filterType);
      },
      "Entering AxiThermocoupleChannelSettings()", taskHandle,
      [&](AxTask& task) {
        return task.ThermocoupleSettings(channel, thermocoupleType, unusedFlag, filterType);
      });
}

int AxiRtdChannelSettings(int* taskHandle, int channel, int rtdType, int resistiveConfig, double d1,
                          double d2, double d3, double d4, int filterType) {
  return axi::TracedTaskExport(
      "AxiRtdChannelSettings",
      [&](axi::ExportArgs& args) {
        args.Handle(taskHandle)
            .In("channel", channel)
            .In("rtdType", rtdType)
            .In("resistiveConfig", resistiveConfig)
            .In("d1", d1)
            .In("d2", d2)
            .In("d3", d3)
            .In("d4", d4)
            .In("filterType", filterType);
      },
      "Entering AxiRtdChannelSettings()", taskHandle,
      [&](AxTask& task) {
        return task.RtdSettings(channel, rtdType, resistiveConfig, d1, d2, d3, d4, filterType);
      });
}

int AxiThermistorChannelSettings(int* taskHandle, int channel, double t1, double t2, double t3,
                                 int resistiveConfig, int filterType) {
  return axi::TracedTaskExport(
      "AxiThermistorChannelSettings",
      [&](axi::ExportArgs& args) {
        args.Handle(taskHandle)
            .In("channel", channel)
            .In("t1", t1)
            .In("t2", t2)
            .In("t3", t3)
            .In("resistiveConfig", resistiveConfig)
            .In("filterType", filterType);
      },
      "Entering AxiThermistorChannelSettings()", taskHandle,
      [&](AxTask& task) {
        return task.ThermistorSettings(channel, t1, t2, t3, resistiveConfig, filterType);
      });
}

int AxiResistanceChannelSettings(int* taskHandle, int channel, double excitationCurrent,
                                 int resistiveConfig) {
  return axi::TracedTaskExport(
      "AxiResistanceChannelSettings",
      [&](axi::ExportArgs& args) {
        args.Handle(taskHandle)
            .In("channel", channel)
            .In("excitationCurrent", excitationCurrent)
            .In("resistiveConfig", resistiveConfig);
      },
      "Entering AxiResistanceChannelSettings()", taskHandle,
      [&](AxTask& task) {
        return task.ResistanceSettings(channel, excitationCurrent, resistiveConfig);
      });
}

int AxiCurrentChannelSettings(int* taskHandle, int channel, double unused) {
  return axi::TracedTaskExport(
      "AxiCurrentChannelSettings",
      [&](axi::ExportArgs& args) {
        args.Handle(taskHandle).In("channel", channel).In("unused", unused);
      },
      "Entering AxiCurrentChannelSettings()", taskHandle,
      [&](AxTask& task) { return task.CurrentSettings(channel, unused); });
}

int AxiBridgeConfigChannelSettings(int* taskHandle, int channel, int bridgeConfig, double unused) {
  return axi::TracedTaskExport(
      "AxiBridgeConfigChannelSettings",
      [&](axi::ExportArgs& args) {
        args.Handle(taskHandle)
            .In("channel", channel)
            .In("bridgeConfig", bridgeConfig)
            .In("unused", unused);
      },
      "Entering AxiBridgeConfigChannelSettings()", taskHandle,
      [&](AxTask& task) { return task.BridgeConfigSettings(channel, bridgeConfig, unused); });
}

int AxiSetTerminationResistor(int* taskHandle, int channel, unsigned char enable) {
  return ResistorExport("AxiSetTerminationResistor", "Entering AxiSetTerminationResistor()",
                        taskHandle, channel, enable, &AxTask::SetTerminationResistor);
}

namespace {

// Both TEDS exports: through the task (the driver reads the channel's TEDS) or directly
// (the driver decodes the host's source value; no task is involved). Null records are
// refused with AXI_E_INVALID_RESULT_POINTER on both paths; a driver failure leaves the records
// untouched. `infoName` names the export's own record in the detailed trace.
template <typename Host, typename Record, typename TaskRead>
int TedsExport(const char* name, const char* infoName, const char* entryText, int* taskHandle,
               TedsBasicInfo* basic, Host* info, uint64_t source, int channel,
               unsigned char useTask, TaskRead&& taskRead, int (*decode)(uint64_t, Record*),
               void (*copy)(const Record&, TedsBasicInfo*, Host*)) {
  const axi::ExportCall call(name, [&](axi::ExportArgs& args) {
    args.Handle(taskHandle)
        .Address("basicInfo", basic)
        .Address(infoName, info)
        .In("source", source)
        .In("channel", channel)
        .In("useTask", useTask);
  });
  const auto checks = [&] {
    return ArgumentChecks().Refuse(AnyNull(basic, info), AXI_E_INVALID_RESULT_POINTER);
  };
  if (useTask) {
    return call.Returns(TaskExport(entryText, taskHandle, checks, [&](AxTask& task) {
      return taskRead(task, basic, info, channel);
    }));
  }
  return call.Returns(axi::ResultOf([&]() -> int {
    axi::Trace(entryText);
    const ArgumentChecks decided = checks();
    if (decided.Decided()) return decided.Result();
    Record record{};
    if (const int failed = decode(source, &record)) return axi::TraceVxError(failed);
    copy(record, basic, info);
    return AXI_OK;
  }));
}

}  // namespace

int AxiGetTedsStrainInfo(int* taskHandle, TedsBasicInfo* basicInfo, TedsStrainInfo* strainInfo,
                         uint64_t source, int channel, unsigned char useTask) {
  return TedsExport(
      "AxiGetTedsStrainInfo", "strainInfo", "Entering AxiGetTedsStrainInfo()", taskHandle,
      basicInfo, strainInfo, source, channel, useTask,
      [](AxTask& task, TedsBasicInfo* basic, TedsStrainInfo* strain, int ch) {
        return task.GetTedsStrainInfo(basic, strain, ch);
      },
      vxDaDecodeTedsStrain, axi::CopyTedsStrain);
}

int AxiGetTedsBridgeSensorInfo(int* taskHandle, TedsBasicInfo* basicInfo,
                               TedsBridgeSensorInfo* bridgeInfo, uint64_t source, int channel,
                               unsigned char useTask) {
  return TedsExport(
      "AxiGetTedsBridgeSensorInfo", "bridgeInfo", "Entering AxiGetTedsSBridgeSensorInfo()",
      taskHandle, basicInfo, bridgeInfo, source, channel, useTask,
      [](AxTask& task, TedsBasicInfo* basic, TedsBridgeSensorInfo* bridge, int ch) {
        return task.GetTedsBridgeSensorInfo(basic, bridge, ch);
      },
      vxDaDecodeTedsBridgeSensor, axi::CopyTedsBridgeSensor);
}
