// The tokenizer's error as display text, whichever error type its functions report.
#pragma once

#include <string>

#include "error/app_error.h"

namespace vector_index {

inline std::string tokenizer_error_text(const std::string& e) { return e; }
inline std::string tokenizer_error_text(const error::AppError& e) { return e.to_string(); }

}  // namespace vector_index
