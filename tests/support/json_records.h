// Checks shared by the tests of the records the commands read and answer as JSON.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "common/json.h"
#include "common/json_read.h"
#include "common/json_write.h"

namespace testsupport {

// The text parsed as a request's arguments are (duplicate keys kept); a text that does not parse fails the test.
inline common::Json parse_record_json(const std::string& text) {
  auto r = common::parse_json(text, common::DuplicateKeys::Keep);
  EXPECT_TRUE(r.ok()) << text;
  return r.ok() ? r.value() : common::Json();
}

// "<read>" when the text reads as a T, else the reader's complaint.
template <class T>
std::string record_complaint(const std::string& text) {
  auto r = common::read_json<T>(parse_record_json(text));
  return r.ok() ? std::string("<read>") : r.error();
}

// The direct writer gives the tree's dump byte for byte.
template <class T>
void expect_direct_text_is_tree_dump(const T& record) {
  EXPECT_EQ(common::to_json_text(record).text, common::dump_json(common::Json(record)));
}

}  // namespace testsupport
