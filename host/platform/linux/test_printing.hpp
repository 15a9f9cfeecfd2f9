#pragma once
// Tests only (KALIXO_TEST_PRINT_DIR): each print goes to a new PDF file of a folder instead of a
// printer, so that a test can read what the page printed.

#include <string>
#include <utility>

#include "webkit_compat.hpp"

namespace kalixo::platform {

class TestPrintFolder {
 public:
  explicit TestPrintFolder(std::string folder) : folder_(std::move(folder)) {}

  /// Starts the print dialog on the file printer (named in the user's language), writing
  /// "impression-<n>.pdf" into the folder, n counting the prints from 1.
  void aim(WebKitPrintOperation* operation);

 private:
  std::string folder_;
  unsigned prints_ = 0;
};

}  // namespace kalixo::platform
