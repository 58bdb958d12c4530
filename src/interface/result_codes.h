// The library's result codes and their fixed texts.
#pragma once

namespace axi {

struct ResultText {
  int code;
  const char* text;
};

// Every code the library defines, with 0 first, in increasing order.
const ResultText* ResultTable(int* size);
// The fixed text of 0 or a library code; null for a code the table does not list.
const char* FixedResultText(int code);
// The text of any code: the fixed one, the driver's text written into `driverText`
// (`capacity` characters) for a driver code, or the text of an unknown code.
const char* ResultTextOf(int code, char* driverText, unsigned capacity);

}  // namespace axi
