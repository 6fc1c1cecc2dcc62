#include "ai_classify/records.h"

#include <gtest/gtest.h>

#include "support/json_records.h"

using common::Json;
using testsupport::record_complaint;

namespace {

const char* kItem =
    R"({"file_path":"/a/x.pdf","file_name":"x.pdf","category":"Docs","category_id":"docs","tag":"Docs",)"
    R"("target_folder":"/a/Docs","confidence":0.5,"reason":"rule","is_protected":false,"protection_reason":""})";

std::string item_without(const std::string& key) {
  Json j = Json::parse(kItem);
  j.erase(key);
  return j.dump();
}

std::string plan_with(const std::string& items, const std::string& drop = "") {
  Json j = Json::parse(R"({"categories":{"Docs":[]},"category_ids":{"Docs":"docs"},"unclassified":[],)"
                       R"("protected":[],"total_files":1,"confidence_avg":0.5})");
  j["categories"]["Docs"] = Json::parse(items);
  if (!drop.empty()) j.erase(drop);
  return j.dump();
}

}  // namespace

TEST(FileTripleRecord, ExactlyThreeStrings) {
  using ai_classify::FileTriple;
  EXPECT_EQ(record_complaint<FileTriple>(R"(["/a/x.md","x.md","text"])"), "<read>");
  EXPECT_EQ(record_complaint<FileTriple>(R"(["/a/x.md","x.md"])"), "invalid length 2, expected a tuple of size 3");
  EXPECT_EQ(record_complaint<FileTriple>(R"(["/a","a","text","x"])"),
            "invalid length 4, expected fewer elements in array");
  EXPECT_EQ(record_complaint<FileTriple>(R"(["/a","a",3])"), "invalid type: integer `3`, expected a string");
  EXPECT_EQ(record_complaint<FileTriple>(R"({"path":"/a"})"), "invalid type: map, expected a tuple of size 3");
}

TEST(ClassifyPlanRecord, ReadingRules) {
  using ai_classify::ClassifyPlan;
  struct Case {
    std::string json, expected;
  };
  Json one_as_int = Json::parse(kItem);
  one_as_int["confidence"] = 1;
  Json protected_as_int = Json::parse(kItem);
  protected_as_int["is_protected"] = 1;
  Json with_extra = Json::parse(kItem);
  with_extra["note"] = "x";
  const Case cases[] = {
      {plan_with(std::string("[") + kItem + "]"), "<read>"},
      {plan_with("[]", "category_ids"), "<read>"},
      {plan_with("[]", "unclassified"), "missing field `unclassified`"},
      {plan_with("[" + item_without("category_id") + "]"), "<read>"},
      {plan_with("[" + item_without("tag") + "]"), "missing field `tag`"},
      {plan_with("[" + one_as_int.dump() + "]"), "<read>"},
      {plan_with("[" + protected_as_int.dump() + "]"), "invalid type: integer `1`, expected a boolean"},
      {plan_with("[" + with_extra.dump() + "]"), "<read>"},
      {plan_with("[7]"), "invalid type: integer `7`, expected struct ClassifyItem"},
      {"[]", "invalid length 0, expected struct ClassifyPlan with 6 elements"},
      {R"({"categories":{},"categories":{},"unclassified":[],"protected":[],"total_files":0,"confidence_avg":0})",
       "duplicate field `categories`"},
      {"null", "invalid type: null, expected struct ClassifyPlan"},
  };
  for (const auto& c : cases) EXPECT_EQ(record_complaint<ClassifyPlan>(c.json), c.expected) << c.json;

  auto plan = common::read_json<ClassifyPlan>(
      testsupport::parse_record_json(plan_with("[" + one_as_int.dump() + "]", "category_ids")));
  ASSERT_TRUE(plan.ok());
  EXPECT_TRUE(plan->category_ids.empty());
  EXPECT_FLOAT_EQ(plan->categories["Docs"][0].confidence, 1.0f);
}

TEST(ClassifyPlanRecord, WritesFieldsInOrderWithShortestFloats) {
  ai_classify::ClassifyPlan plan;
  plan.unclassified.push_back({"/a/b", "b", "", "", "", "", 0.1f, "none", false, ""});
  plan.total_files = 1;
  plan.confidence_avg = 0.3f;
  const Json j = plan;
  std::vector<std::string> keys;
  for (const auto& [k, v] : j.items()) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"categories", "category_ids", "unclassified", "protected", "total_files",
                                            "confidence_avg"}));
  EXPECT_EQ(j["categories"].dump(), "{}");
  EXPECT_EQ(j["confidence_avg"].dump(), "0.3");
  EXPECT_EQ(j["unclassified"][0]["confidence"].dump(), "0.1");
  EXPECT_EQ(Json(ai_classify::FileTriple{"/p", "p", "text"}).dump(), R"(["/p","p","text"])");
}

TEST(ClassifyPlanRecord, DirectTextIsTheTreeDumpByteForByte) {
  ai_classify::ClassifyPlan plan;
  ai_classify::ClassifyItem item{
      "/a/\xE5\x9B\xBE.pdf", "\xE5\x9B\xBE.pdf", "Docs", "docs", "Docs", "/a/Docs", 0.7f, "tab\there", true,
      "bad \xFF byte"};
  plan.categories["Docs"] = {item, item};
  plan.categories["A"] = {};
  plan.category_ids["Docs"] = "docs";
  plan.unclassified.push_back(item);
  plan.total_files = 3;
  plan.confidence_avg = 0.3f;
  testsupport::expect_direct_text_is_tree_dump(plan);
  testsupport::expect_direct_text_is_tree_dump(ai_classify::FileTriple{"/p", "p", "text"});
  EXPECT_EQ(common::to_json_text(plan).text.substr(0, 14), R"({"categories":)");
}
