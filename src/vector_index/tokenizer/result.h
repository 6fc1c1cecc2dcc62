#pragma once
// Results of the tokenizer's stages: a value or a message saying what is wrong with the file or text.

#include <string>
#include <utility>

#include "error/result.h"

namespace vector_index {

template <class T>
using TokResult = error::Result<T, std::string>;

inline error::Err<std::string> tok_error(std::string message) { return error::err(std::move(message)); }

}  // namespace vector_index
