/*
 * Turns errno values and std::error_code into Io errors that carry only the system's message, and
 * builds the display text by putting a prefix chosen by kind before the stored text.
 */
#include "error/app_error.h"

#include <cstring>

#include <fmt/format.h>

namespace error {

std::string describe_errno(int errnum) { return std::error_code(errnum, std::generic_category()).message(); }

AppError AppError::from_errno(int errnum) { return Io(describe_errno(errnum)); }

AppError AppError::from_error_code(const std::error_code& ec) { return Io(ec.message()); }

std::string AppError::to_string() const {
  switch (kind_) {
    case Kind::Io: return fmt::format("IO error: {}", text_);
    case Kind::NotFound: return fmt::format("Not found: {}", text_);
    case Kind::Parse: return fmt::format("Parse error: {}", text_);
    case Kind::Other: break;
  }
  return text_;
}

}  // namespace error
