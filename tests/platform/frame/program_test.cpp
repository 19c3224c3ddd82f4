#include "platform/frame/program.h"

#include <gtest/gtest.h>

namespace crv {
namespace {

// Error reports go to the user's terminal: what could steer it is shown as
// \xNN, text (DOS paths with their backslashes, UTF-8 host paths) as it is.
TEST(ReportText, ControlBytesAreEscapedAndTextKept) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"File not found - C:\\CRV310\\CRVOM.EXE", "File not found - C:\\CRV310\\CRVOM.EXE"},
      {"\x1b[2J\x07", "\\x1B[2J\\x07"},
      {"tab\there\r\nnext\x7f", "tab\\x09here\\x0D\\x0Anext\\x7F"},
      {"/home/j\xc3\xbcrgen", "/home/j\xc3\xbcrgen"},  // UTF-8 stays
      {"\xc2\x9b"
       "31m",
       "\\xC2\\x9B31m"},  // C1 CSI as UTF-8
      {"\x9b"
       "31m\x82",
       "\\x9B31m\\x82"},  // bytes that are no UTF-8
      {std::string("a\0b", 3), "a\\x00b"},
  };
  for (const Case& c : cases) EXPECT_EQ(reportText(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace crv
