/*
 * Checks the text and length that AxiGetErrorString gives for a result code. Codes in the
 * library's table get the published text, other codes from 1000 up get a fixed "Unknown error!",
 * and the remaining ones, negative codes included, get the driver's text. The expected driver text
 * comes from asking the driver directly through DriverText. The last test runs a second thread to
 * show that a returned driver text is not overwritten by a request made elsewhere.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <thread>

#include "axi/axi.h"
#include "interface/result_codes.h"
#include "vxdaapi.h"

namespace {

// One row of the expected table. The length is not stored, since the test takes it from the text
// with strlen.
struct Expected {
  int code;
  const char* text;
};

// The published table, written out independently of the library's copy.
const Expected kPublished[] = {
    {0, "No Error"},
    {1000, "Timeout not supported"},
    {1001, "Subsystem not open"},
    {1002, "Board not open"},
    {1003, "Not implemented"},
    {1004, "Timeout"},
    {1005, "Overrun"},
    {1006, "Underrun"},
    {1007, "Fifo overflow"},
    {1008, "Fifo underflow"},
    {1009, "Trigger error"},
    {1010, "Device error"},
    {1011, "Unknown Vexa error"},
    {1012, "Invalid number of points"},
    {1013, "Resend buffer invalid"},
    {1014, "Invalid number of channels"},
    {1015, "Invalid trigger type"},
    {1016, "No timed IO for this subsystem"},
    {1018, "No single ended support"},
    {1019, "No differential support"},
    {1020, "Data queue overflow"},
    {1021, "Invalid task"},
    {1022, "Dynamic memory allocation failure"},
    {1023, "Object not found in Object Manager"},
    {1024, "Unknown error"},
    {1025, "Board already open"},
    {1026, "Temporary internal buffer not correct"},
    {1027, "Invalid condition"},
    {1028, "Unknown exception in Buffer Done Handler"},
    {1029, "String error"},
    {1030, "Invalid gain value"},
    {1033, "Failed to create an event"},
    {1034, "Failed to create Task"},
    {1035, "SingleValue mode not supported by subsystem"},
    {1036, "Buffering not supported by subsystem"},
    {1037, "Continuous buffering not supported by subsystem"},
    {1038, "Continuous mode not supported by subsystem"},
    {1039, "Invalid Sample Rate value"},
    {1040, "Invalid Timeout value"},
    {1041, "Parameter provided for return value is invalid"},
    {1042, "Data buffer for read operation is invalid"},
    {1043, "Data buffer for write operation is invalid"},
    {1044, "Threshold DAC not available"},
    {1045, "Invalid trigger type, mode or polarity"},
    {1046, "Analog Input channel is not in channel list"},
    {1047, "Analog Input Channel does not support trigger mode"},
    {1048, "A subsystem is already open and registered for this task"},
    {1049, "Read buffer is too small for requested amount of data"},
    {1050, "Gate Rising Edge measurement not supported"},
    {1051, "Gate Falling Edge measurement not supported"},
    {1052, "Clock Rising Edge measurement not supported"},
    {1053, "Clock Falling Edge measurement not supported"},
    {1054, "This subsystem is not a quadrature decoder"},
    {1055, "There AxTask list is empty or invalid"},
    {1056, "Simultaneous Start was previously initialized for this Task"},
    {1057, "Number of tasks for Simultaneous Start is incorrect"},
    {1058, "Simultaneous Start not supported on subsystem"},
    {1059, "Attempting to create another list while one already exists"},
    {1060, "No support for internal clock necessary for waveform generation"},
    {1061, "Invalid subsystem channel number"},
    {1062, "Invalid subsystem min/max range"},
    {1063, "Invalid subsystem data encoding"},
    {1064, "Invalid subsystem bit resolution"},
    {1065, "Failed to read the system registry"},
    {1066, "Samples are wider than 16 bits per pixel"},
    {1067, "Strain measurement is not supported on this device"},
    {1068, "Internal strain excitation voltage not supported on this device"},
    {1069, "External strain excitation voltage not supported on this device"},
    {1070, "The excitation voltage is too low"},
    {1071, "The excitation voltage is too high"},
    {1072, "Invalid bridge type parameter specified"},
    {1073, "Invalid shunt parameter specified"},
    {1074, "Strain bridge shunt not supported"},
    {1075, "Channel(s) not initialized for strain use"},
    {1076, "Triggered Scan mode is not supported on this device"},
    {1077, "The triggered scan count is too large for this device"},
    {1078, "Post Trigger Scan Count is not supported on this device"},
    {1079, "The specified triggered scan configuration is not supported on this device"},
    {1080, "The operation was aborted"},
    {1081, "Thermocouples measurement is not supported on this device"},
    {1082, "Float data is not supported on this device"},
    {1083, "Interleaved CJC data is not supported on this device"},
    {1084, "Temperature data in stream is not supported on this device"},
    {1085, "Data filter type specified is not supported on this device"},
    {1086, "RTD measurement is not supported on this device"},
    {1087, "Thermistor measurement is not supported on this device"},
    {1088, "Resistance measurement is not supported on this device"},
    {1089, "Current measurement is not supported on this device"},
    {1090, "Bridge measurement is not supported on this device"},
    {1091, "Internal current source is necessary and not supported on this device"},
    {1092, "SyncGroupID was not defined or not found in gSync[]. See SetTiming()"},
    {1093, "Last error"},
};

// Fetches the text straight from the driver, as the reference for what the library passes on. The
// result is a copy, so it stays valid after later calls, unlike a pointer into a shared buffer.
std::string DriverText(int code) {
  // The buffer starts zeroed, so it reads as an empty string if the driver writes nothing.
  char text[100] = {};
  vxDaGetErrorText(code, text, sizeof text);
  return text;
}

TEST(ErrorStringTest, EveryPublishedCodeHasItsTextAndLength) {
  for (const Expected& row : kPublished) {
    // No text has a length of -1, so a call that forgets to set the length is caught.
    int length = -1;
    const char* text = AxiGetErrorString(&length, row.code);
    ASSERT_NE(text, nullptr) << row.code;
    // STREQ compares the characters; the library's pointer and the one in the row are different
    // addresses.
    EXPECT_STREQ(text, row.text) << row.code;
    EXPECT_EQ(length, static_cast<int>(std::strlen(row.text))) << row.code;
  }
  // The loop proves that the listed codes are present, but it would not notice extra rows in the
  // library's table. Comparing the number of rows closes that gap, so a new code must be added in
  // both places.
  int size = 0;
  axi::ResultTable(&size);
  EXPECT_EQ(size, static_cast<int>(sizeof kPublished / sizeof kPublished[0]))
      << "the library's table holds exactly the published codes";
}

TEST(ErrorStringTest, KnownLengthsAndNeighbours) {
  struct Case {
    int code;
    const char* text;
    int length;
  };
  // The lengths are written as plain numbers, without the terminating null, so that they do not
  // depend on strlen. The exclamation mark tells the fallback from the listed code 1024: "Unknown
  // error" has 13 characters, "Unknown error!" has 14. Code 1094 is the first one past the end of
  // the table.
  const Case cases[] = {
      {0, "No Error", 8},
      {1021, "Invalid task", 12},
      {1024, "Unknown error", 13},
      {1093, "Last error", 10},
      {1094, "Unknown error!", 14},
      {5000, "Unknown error!", 14},
      {INT_MAX, "Unknown error!", 14},
      // The codes of the library's range that the table does not list.
      {1017, "Unknown error!", 14},
      {1031, "Unknown error!", 14},
      {1032, "Unknown error!", 14},
  };
  for (const Case& c : cases) {
    int length = -1;
    EXPECT_STREQ(AxiGetErrorString(&length, c.code), c.text) << c.code;
    EXPECT_EQ(length, c.length) << c.code;
  }
}

TEST(ErrorStringTest, DriverAndNegativeCodesGetTheDriversText) {
  // Both sides of zero are covered, with 999 as the last code below the library's range and
  // INT_MIN as the lowest possible value. Zero is left out because the table has its own text for
  // it.
  for (int code : {1, 5, 28, 36, 500, 999, -1, -5, INT_MIN}) {
    int length = -1;
    const char* text = AxiGetErrorString(&length, code);
    ASSERT_NE(text, nullptr) << code;
    // One side is a std::string, so this compares the characters and not the pointers.
    EXPECT_EQ(text, DriverText(code)) << code;
    EXPECT_EQ(length, static_cast<int>(std::strlen(text))) << code;
    // A text of 99 characters and its terminator fill a 100-byte buffer, the size DriverText uses
    // as well.
    EXPECT_LE(length, 99) << code;
  }
  int length = -1;
  // The comparisons in the loop would also hold if both sides were empty, so one text is checked
  // to have content.
  EXPECT_STRNE(AxiGetErrorString(&length, 5), "") << "the simulator has a text for every code";
}

TEST(ErrorStringTest, ANullLengthGivesNoText) {
  // The codes cover every way a text is chosen: listed ones (0, 1021, 1093), the driver's (5, -5),
  // a gap in the table (1031) and one past its end (1094). A null length wins over all of them.
  for (int code : {0, 5, -5, 1021, 1031, 1093, 1094}) {
    EXPECT_EQ(AxiGetErrorString(nullptr, code), nullptr) << code;
  }
}

// Each thread has its own driver-text buffer: a text stays valid while another thread
// asks for a different one.
TEST(ErrorStringTest, DriverTextsOfTwoThreadsDoNotOverwriteEachOther) {
  int length = 0;
  // The pointer is kept without copying and is not read until the other thread has finished. With
  // one buffer for both threads it would then show the text of code 6.
  const char* mine = AxiGetErrorString(&length, 5);
  const std::string expected = DriverText(5);
  std::string theirs;
  std::thread other([&] {
    int otherLength = 0;
    // The text is copied into a string while the thread still runs, because its buffer may not
    // outlive the thread.
    theirs = AxiGetErrorString(&otherLength, 6);
  });
  // After the join, theirs can be read here without a race, and the other thread's request is
  // certain to have happened before mine is checked.
  other.join();
  EXPECT_EQ(theirs, DriverText(6));
  EXPECT_EQ(mine, expected);
}

}  // namespace
