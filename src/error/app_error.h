// The back end's internal error value and its display texts.
#pragma once

#include <string>
#include <system_error>

#include "error/result.h"

namespace error {

// One of four kinds, each carrying one text. Its display text is what a command answers
// with: "IO error: {}", "Not found: {}", "Parse error: {}" or the bare text for Other.
class AppError {
 public:
  enum class Kind { Io, NotFound, Parse, Other };

  static AppError Io(std::string text) { return {Kind::Io, std::move(text)}; }
  static AppError NotFound(std::string text) { return {Kind::NotFound, std::move(text)}; }
  static AppError Parse(std::string text) { return {Kind::Parse, std::move(text)}; }
  static AppError Other(std::string text) { return {Kind::Other, std::move(text)}; }
  // An input/output failure described by the system.
  static AppError from_errno(int errnum);
  static AppError from_error_code(const std::error_code& ec);

  Kind kind() const { return kind_; }
  const std::string& text() const { return text_; }
  // The display text; never fails.
  std::string to_string() const;

 private:
  AppError(Kind kind, std::string text) : kind_(kind), text_(std::move(text)) {}
  Kind kind_;
  std::string text_;
};

template <class T>
using AppResult = Result<T, AppError>;

// The system's description of an errno value, without the errno number.
std::string describe_errno(int errnum);

}  // namespace error
