// `axi dio read|write`: one whole digital port value, as a number and as its lines.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "axi/axi.h"
#include "board_catalogue.h"
#include "commands.h"
#include "common_options.h"
#include "task.h"
#include "tool_error.h"

namespace axitool {

namespace {

constexpr double kPortTimeout = 1.0;  // accepted and not used by the library's port calls

// Highest line first, as in a written binary number: value 5 on 8 lines gives "00000101".
std::string Lines(unsigned long long value, int lines) {
  std::string bits;
  for (int line = lines - 1; line >= 0; --line) bits += ((value >> line) & 1u) ? '1' : '0';
  return bits;
}

// The prefix picks the base: "0x1F" gives 31 and "0b101" gives 5. Without a prefix the base is
// fixed at 10, so "010" is ten and not octal eight.
unsigned long long ParseValue(const std::string& text) {
  std::string digits = text;
  int base = 10;
  if (digits.rfind("0x", 0) == 0 || digits.rfind("0X", 0) == 0) {
    base = 16;
    digits = digits.substr(2);
  } else if (digits.rfind("0b", 0) == 0 || digits.rfind("0B", 0) == 0) {
    base = 2;
    digits = digits.substr(2);
  }
  char* end = nullptr;
  const unsigned long long value = std::strtoull(digits.c_str(), &end, base);
  // The empty test catches a bare "0x". The minus test is needed because strtoull accepts "-1" and
  // wraps it to a huge positive value.
  if (digits.empty() || end == nullptr || *end != '\0' || digits[0] == '-') {
    ThrowUsage("dio write " + text + ": write the value as decimal, 0x hex or 0b binary");
  }
  return value;
}

// Uses the resolution as the number of lines. A port that reports 0, or more than 32, is treated
// as having 32, which matches the 32-bit values the commands transfer.
int PortLines(const std::string& board, int type, int element) {
  const SubsystemDescription d = DescribeSubsystem(board, type, element);
  return d.resolution > 0 && d.resolution <= 32 ? d.resolution : 32;
}

void PrintPort(const char* what, const std::string& name, unsigned long long value, int lines) {
  std::printf("%s %s: %llu (0x%llX), lines %d..0: %s\n", name.c_str(), what, value, value,
              lines - 1, Lines(value, lines).c_str());
}

}  // namespace

// The options are static because the callbacks read them during parsing, after this function has
// returned.
void AddDioCommand(CLI::App& app) {
  static DeviceOptions readDevice, writeDevice;
  static std::string valueText;
  auto* dio = app.add_subcommand("dio", "Read a digital input port or write a digital output port");
  dio->require_subcommand(1);

  auto* read = dio->add_subcommand("read", "Read the value of a digital input port");
  AddDeviceOptions(read, readDevice);
  read->callback([] {
    const std::string board = ResolveBoard(readDevice.board);
    const int lines = PortLines(board, AXI_SS_DIGITAL_INPUT, readDevice.element);
    Task task(board, AXI_SS_DIGITAL_INPUT, readDevice.element);
    // A port with all 32 lines high arrives as -1.0. Going through int32_t and then uint32_t turns
    // that into 4294967295, whereas converting a negative double straight to an unsigned type is
    // undefined.
    double value = 0.0;
    Check(AxiReadDblDataPt(&value, task.Handle(), kPortTimeout), ExitClass::kDevice,
          "cannot read " + task.Name());
    // The library hands the port over as a signed 32-bit number.
    const unsigned long long port = static_cast<uint32_t>(static_cast<int32_t>(value));
    PrintPort("reads", task.Name(), port, lines);
  });

  auto* write = dio->add_subcommand("write", "Write a value to a digital output port");
  AddDeviceOptions(write, writeDevice);
  write->add_option("value", valueText, "Port value: decimal, 0x hex or 0b binary")->required();
  write->callback([] {
    // Parsed first, so a mistyped value is refused before any board is looked up.
    const unsigned long long value = ParseValue(valueText);
    const std::string board = ResolveBoard(writeDevice.board);
    const int lines = PortLines(board, AXI_SS_DIGITAL_OUTPUT, writeDevice.element);
    const std::string name = SubsystemName(board, AXI_SS_DIGITAL_OUTPUT, writeDevice.element);
    // 8 lines allow 0..255. The 1ull makes the shift 64 bits wide, so 32 lines give 4294967295
    // instead of overflowing.
    const unsigned long long largest = lines >= 64 ? ~0ull : (1ull << lines) - 1;
    if (value > largest) {
      ThrowUsage("dio write " + valueText + ": " + name + " has " + std::to_string(lines) +
                 " lines, so its values are 0.." + std::to_string(largest));
    }
    Task task(board, AXI_SS_DIGITAL_OUTPUT, writeDevice.element);
    // Nothing is lost in the narrowing, since PortLines returns at most 32 and the value has
    // passed the limit above.
    const unsigned port = static_cast<unsigned>(value);
    Check(AxiWriteU32DataPt(task.Handle(), kPortTimeout, &port), ExitClass::kDevice,
          "cannot write " + task.Name());
    PrintPort("set to", task.Name(), value, lines);
  });
}

}  // namespace axitool
