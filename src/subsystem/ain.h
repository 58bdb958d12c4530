// AxAinSubsystem: analog input. Built for AXI_SS_ANALOG_INPUT with the host's input
// configuration (VX_INPUT_SINGLE_ENDED or VX_INPUT_DIFFERENTIAL). Continuous acquisition keeps a
// set of driver buffers circulating; the notification handler converts each finished buffer into a
// QueuedBuffer of the data queue, from which host reads take their values. The handler runs on the
// notification thread, or (POSIX) on a buffered read's own thread while the read runs: one handler
// at a time either way.
//
// Threads: the handler never touches the channel list (its cursor moves even on a lookup):
// it converts with the ConversionSettings that host threads publish under
// m_ConversionLock at a start and after every entry change, taken once per buffer, so a
// change takes effect from the next buffer converted. m_QueueLock guards m_DataQueue
// (handler appends, reads take, Start clears);
// m_NewBufferEvent wakes a waiting read; m_AbortRequested is set by Stop(false) on either
// thread and polled by reads.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/arrival_watch.h"
#include "platform/platform.h"
#include "subsystem/buffer_addresses.h"
#include "subsystem/sample_pool.h"
#include "subsystem/subsystem.h"

namespace axi {

// Converted values of one driver buffer: scan after scan, channel after channel. An entry
// with a GapCode holds no values: it marks where scans are missing (a buffer the handler
// had to drop, or a run that ran out of buffers), and the read that reaches it ends there
// with that code. The array comes from the subsystem's pool and holds Capacity values,
// Count of them used.
struct QueuedBuffer {
  std::unique_ptr<double[]> Samples;
  int32_t Count = 0;
  int32_t GapCode = 0;
  std::size_t Capacity = 0;
};

// What the notification thread converts a buffer with: the channel list's entries and the
// range as they were when the run started or an entry last changed.
struct ConversionSettings {
  std::vector<ChannelEntry> Entries;
  double RangeMin = 0.0;
  double RangeMax = 0.0;
};

// Reads a 32-bit value of the library's settings (platform::ReadSettingDword): 0 and the
// value, or AXI_E_REGISTRY_READ_FAILED with the value untouched.
int ReadRegistryDword(const char* valueName, uint32_t* value);

class AxAinSubsystem : public AxSubsystem {
 public:
  AxAinSubsystem(AxTask* task, int element, int inputConfiguration);
  ~AxAinSubsystem() override;

  int ParseChannelNumber(std::string token) override;
  void SetRange(double minVolts, double maxVolts) override;
  double SetTiming(unsigned bufferMode, unsigned samplesPerChannel, double rate, int clockMode,
                   int bufferCount, unsigned syncMode) override;
  void AddChannelEntry(int channel, unsigned gain, bool flag, int kind) override;

  // Single values (kClockSingleValue): one driver call per value, converted on the spot.
  // Otherwise values from the data queue, starting the acquisition when it is idle.
  // The host array is channel-major.
  void ReadDblData2D(double* data, unsigned samplesPerChannel, unsigned channelCount,
                     double timeout, unsigned char noWait, unsigned* channelsRead,
                     unsigned* samplesPerChannelRead) override;
  // Clears the stop and abort marks, the event and the data queue (a partly copied entry
  // stays), then starts the driver or reports readiness to the start list.
  void Start() override;
  // The pending error, else the first gap in the data queue that no read has reached
  // (removed: the reads then pass that place without a code).
  int TakeStatusCode() override;
  // The base stop; an abort also wakes a waiting read, which ends with AXI_E_ABORTED.
  void Stop(bool orderly) override;

  // Notification thread: a finished buffer is converted at once into a queue entry and
  // the driver buffer goes back (continuous) or is freed (finite). A buffer whose scans
  // are lost (unreadable, or a conversion failed) leaves a gap marker in their place and
  // wakes the read; a failure outside any buffer is recorded as the pending error.
  void BufferDoneHandler(unsigned msg, uint64_t wParam, int64_t lParam) override;
  void QueueDoneHandler(unsigned msg, uint64_t wParam, int64_t lParam) override;
  void QueueStoppedHandler(unsigned msg, uint64_t wParam, int64_t lParam) override;
  void IoCompleteHandler(unsigned msg, uint64_t wParam, int64_t lParam) override;

  // The run is over and every value was taken: driver idle, its three buffer queues and
  // the data queue empty.
  bool IsAcquisitionExhausted();
  // Entries the data queue may hold: "MaxQueueSize", else one more than the buffers.
  int QueueLimit() const;

  // Flushes the driver's buffers back and frees them; m_BufferCount becomes 0.
  void ReleaseDriverBuffers();
  // Frees every queued entry.
  void ClearDataQueue();

  // ---- Sensor channels and TEDS (ain_sensors.cpp) ----
  // Each setting checks the board's capabilities in a fixed order, sends its settings,
  // configures, and only then records the channel's kind and parameters: a failure
  // leaves the channel entry as it was (driver settings already sent stay sent).
  // Scaling (multiplier, addend) applies to volts: before the strain and bridge
  // conversions, and to float voltages; temperatures, ohms and amps are not scaled.
  void SetChannelOption(unsigned channel, double addend, double multiplier, int currentSourceOption,
                        int channelOption, unsigned char applyScaling,
                        unsigned char applyDriverOptions) override;
  void StrainSettings(int channel, int bridgeConfig, int excitationSource, double excitationVoltage,
                      double p1, double p2, double p3, double p4, double p5, double p6) override;
  void SensorSettings(int channel, int excitationSource, double excitationVoltage, double p1,
                      double p2, double p3, double p4, double p5, double p6) override;
  // The driver reads the channel's TEDS; the channel need not be selected.
  void GetTedsStrainInfo(TedsBasicInfo* basic, TedsStrainInfo* strain, int channel) override;
  void GetTedsBridgeSensorInfo(TedsBasicInfo* basic, TedsBridgeSensorInfo* bridge,
                               int channel) override;
  void SetShuntResistor(int channel, unsigned char enable) override;
  void ThermocoupleSettings(int channel, int thermocoupleType, unsigned char flag,
                            int filterType) override;
  void RtdSettings(int channel, int rtdType, int resistiveConfig, double d1, double d2, double d3,
                   double d4, int filterType) override;
  void ThermistorSettings(int channel, double t1, double t2, double t3, int resistiveConfig,
                          int filterType) override;
  void ResistanceSettings(int channel, double excitationCurrent, int resistiveConfig) override;
  void CurrentSettings(int channel, double unused) override;
  void BridgeConfigSettings(int channel, int bridgeConfig, double unused) override;
  void SetTerminationResistor(int channel, unsigned char enable) override;

  int Encoding() const { return m_Encoding; }
  int MaxQueueSize() const { return m_MaxQueueSize; }
  bool TimingChanged() const { return m_TimingChanged; }
  int ThermocoupleSupport() const { return m_ThermocoupleSupport; }
  int TemperatureStreamSupport() const { return m_TemperatureStreamSupport; }
  int ChannelTypeSupport() const { return m_ChannelTypeSupport; }
  size_t QueuedBufferCount();

 protected:
  // Volts (or strain and bridge units) of one code of the channel entry.
  double ConvertCode(const ChannelEntry& entry, int32_t code);
  // Per-entry conversion hooks (ain_sensors.cpp). Scaled volts of a strain or bridge-sensor
  // channel in its units through the driver's conversions; other kinds unchanged.
  double ConvertSensorVolts(const ChannelEntry& entry, double volts);
  // A float value of the device: float voltages scaled, other kinds as delivered.
  double ConvertFloatValue(const ChannelEntry& entry, double value);
  // Whole scans of float values (count values, one per entry) in place: float voltages
  // scaled, strain and bridge-sensor channels converted, other kinds as delivered.
  void ConvertFloatScans(const std::vector<ChannelEntry>& entries, double* values, unsigned count);

  // Sensor-setting steps shared by the operations (ain_sensors.cpp).
  // Refuses with the code of the first capability the board lacks, in the order given.
  struct CapabilityNeed {
    int capability;
    int code;
  };
  void RequireCapabilities(std::initializer_list<CapabilityNeed> needs);
  // Position of the first list entry of the channel; `missingCode` when there is none.
  int FindChannelEntry(int channel, int missingCode);
  // The driver's measurement type of the channel, where the board has channel types.
  void SendMeasurementType(int channel, int type);
  // Capability 125 (data filters) unless the filter is 1700 (AXI_E_NO_DATA_FILTER), then the
  // filter.
  void SendDataFilter(int filterType);
  // Strain and bridge-sensor excitation: capabilities 134, 136, 135 and the voltage
  // limits 137/138 (checked only with internal excitation available).
  void CheckExcitation(int excitationSource, double excitationVoltage);
  // Configures, then records the kind (and whatever `update` sets) in the entry.
  template <typename Update>
  void ConfigureAndRecord(int position, int kind, Update&& update);
  // Selects single-value data flow and configures when the driver may not hold the
  // latest settings (another data flow, or changed settings since the last configure).
  void ConfigureForSingleValues();
  // The run the read follows: its sync group's started mark for a slave, else the
  // driver's run state.
  bool IsRunning();
  void ReadSingleValues(double* data, unsigned samplesPerChannel, unsigned channelCount);
  // Copies queued values until the read has them all, the time-out passes, the run is
  // over (continuous) or it was aborted. Returns the values copied, whole scans only.
  // A code that ends the read early (time-out, overflow, pending error, a gap) goes to
  // *endCode, so the caller can report what was copied before it. With `assisted` (the
  // caller assists that window) the read delivers the window's notifications itself.
  uint64_t ReadQueuedValues(double* data, unsigned samplesPerChannel, unsigned n, double timeout,
                            bool noWait, int64_t deadline, platform::MessageWindow* assisted,
                            int* endCode);
  // Takes the front entry as the read cursor; a gap marker there is removed instead and
  // its code returned (0 otherwise).
  int TakeFrontEntry();
  // The read cursor lets go of its entry; the array goes back to the pool.
  void ReleaseCurrentBuffer();
  // A finite read's one driver buffer, replacing any earlier ones.
  void QueueFiniteBuffer();
  // Start, with the data queue kept when a read restarts the same acquisition: the read
  // delivers what was queued before the restart first.
  void StartAcquisition(bool keepQueued);

  // Notification-thread helpers.
  // Appends a gap marker, unless the queue already ends with one (one gap however many
  // buffers it spans), and wakes a waiting read.
  void QueueGap(int code);
  // Re-queues (continuous) or frees the buffer; a failure is recorded. A buffer the driver
  // refuses is offered once more, then freed, so it is never lost. True when it went back.
  bool ReturnDriverBuffer(VxBufferHandle buffer, bool recycle);
  void FreeUnread(VxBufferHandle buffer);
  // One buffer of `count` samples for `n` list entries into `out`, in one pass per
  // buffer: float values, raw codes, or volts (per entry the checks and constants once,
  // one pass over all samples when every entry converts alike; strain and bridge-sensor
  // entries then through their per-value conversion).
  void ConvertSamples(const ConversionSettings& settings, const void* samples, unsigned count,
                      double* out);
  void ConvertVolts(const ConversionSettings& settings, const void* samples, unsigned count,
                    double* out);
  // Host threads: a copy of the entries and range for the handler, swapped in whole.
  void PublishConversionSettings();
  // Notification thread: the settings published last (null before the first).
  std::shared_ptr<const ConversionSettings> CurrentConversionSettings();

  SampleArrayPool m_ArrayPool;
  BufferAddresses m_BufferAddresses;  // of the driver buffers this input lent
  std::deque<QueuedBuffer> m_DataQueue;
  std::mutex m_QueueLock;
  std::mutex m_ConversionLock;
  std::shared_ptr<const ConversionSettings> m_ConversionSettings;  // under m_ConversionLock
  std::size_t m_CurrentCapacity = 0;  // of the read cursor's array (m_CurrentBuffer)
  platform::AutoResetEvent m_NewBufferEvent;
  // Entries queued (each after its event signal), so a read that finds the queue empty
  // while buffers follow each other closely spins for the next instead of sleeping.
  platform::ArrivalWatch m_Arrivals;
  int32_t m_Encoding = 0;
  int32_t m_ThermocoupleSupport = 0;
  int32_t m_TemperatureStreamSupport = 0;
  int32_t m_ChannelTypeSupport = 0;
  int32_t m_MaxQueueSize = -1;
  bool m_TimingChanged = false;
  std::atomic<bool> m_AbortRequested{false};
  // Set by a read that starts again a continuous run whose end it saw before the run's
  // queue-done arrived; that queue-done, coming while the new run goes, is still the gap.
  std::atomic<bool> m_ReadRestartedRun{false};
};

}  // namespace axi
