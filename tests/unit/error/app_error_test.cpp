/*
 * Checks the display text of errors: three kinds put a prefix before the message, while Other
 * shows the message bare, even when it is empty.
 */
#include <gtest/gtest.h>

#include "error/app_error.h"

using error::AppError;

TEST(AppError, DisplayTextsByKind) {
  struct Case {
    AppError error;
    std::string expected;
  };
  const Case cases[] = {
      {AppError::Io("Permission denied"), "IO error: Permission denied"},
      {AppError::NotFound("/a/b c"), "Not found: /a/b c"},
      {AppError::Parse("bad header"), "Parse error: bad header"},
      {AppError::Other("wrong_password"), "wrong_password"},
      {AppError::Other(""), ""},
  };
  for (const auto& c : cases) EXPECT_EQ(c.error.to_string(), c.expected);
}

TEST(AppError, FromErrnoUsesTheSystemDescription) {
  const auto e = AppError::from_errno(ENOENT);
  EXPECT_EQ(e.kind(), AppError::Kind::Io);
  // The wording after the prefix is the system's text for ENOENT, so it depends on the platform's
  // C library.
  EXPECT_EQ(e.to_string(), "IO error: No such file or directory");
}
