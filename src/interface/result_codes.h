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

}  // namespace axi
