/*
 * Checks that a record described by a JsonRecord specialization turns into a JSON object whose
 * keys come out in declared or alphabetical order.
 */
#include "common/json_record.h"

#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

using common::Json;
using common::KeyOrder;

namespace {

// The members are declared out of alphabetical order, so the two orders give different results.
struct Unsorted {
  std::string zeta = "z";
  int alpha = 1;
  bool mid = true;
};

std::vector<std::string> keys_of(const Json& object) {
  std::vector<std::string> keys;
  for (const auto& [key, value] : object.items()) keys.push_back(key);
  return keys;
}

}  // namespace

// The specialization has to come before the first use of record_tree with Unsorted, and it stands
// outside the unnamed namespace because a template of common cannot be specialized from in there.
template <>
struct common::JsonRecord<Unsorted> {
  static constexpr std::string_view name = "struct Unsorted";
  static constexpr auto fields = std::tuple{required("zeta", &Unsorted::zeta), required("alpha", &Unsorted::alpha),
                                            required("mid", &Unsorted::mid)};
};

TEST(RecordTree, PutsTheKeysInTheOrderAsked) {
  const struct {
    KeyOrder order;
    std::vector<std::string> keys;
    std::string text;
  } cases[] = {
      {KeyOrder::Declared, {"zeta", "alpha", "mid"}, R"({"zeta":"z","alpha":1,"mid":true})"},
      {KeyOrder::Alphabetical, {"alpha", "mid", "zeta"}, R"({"alpha":1,"mid":true,"zeta":"z"})"},
  };
  for (const auto& c : cases) {
    const Json tree = common::record_tree(Unsorted{}, c.order);
    EXPECT_EQ(keys_of(tree), c.keys);
    EXPECT_EQ(tree.dump(), c.text);
  }
}
