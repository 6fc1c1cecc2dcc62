/*
 * Checks how JSON records are read and written, down to the exact error text. A test hands JSON
 * text to `complaint`, which parses it, reads it as the record type and folds the outcome into one
 * string, so a table of cases can hold successes and failures side by side. `plan_with` and
 * `item_without` derive the classify plan variants from one complete item. Writing is checked
 * twice: against literal text for key order and float digits, and by comparing the direct writer
 * with a dump of the JSON tree.
 */
#include <gtest/gtest.h>

#include "ai_classify/records.h"
#include "commands/classify/ai_model_status.h"
#include "commands/files/calculate_hash.h"
#include "commands/files/disk_info.h"
#include "commands/files/get_platform_info.h"
#include "services/file_entry.h"
#include "services/search_options.h"
#include "services/sort_options.h"
#include "services/volumes.h"

using common::Json;

namespace {

// Repeated keys are kept here because the record reader is the one that must reject or ignore
// them; a parser that merged them would hide the duplicate cases. Text that does not parse fails
// the test but still yields a default value, so the remaining cases run.
Json parse(const std::string& text) {
  auto r = common::parse_json(text, common::DuplicateKeys::Keep);
  EXPECT_TRUE(r.ok()) << text;
  return r.ok() ? r.value() : Json();
}

// Gives "<read>" for a record that was read and the reader's error otherwise, so a single string
// comparison also catches a read that succeeds where an error was due.
template <class T>
std::string complaint(const std::string& text) {
  auto r = common::read_json<T>(parse(text));
  return r.ok() ? std::string("<read>") : r.error();
}

// A complete item that reads without complaint; the plan cases change one thing in it at a time,
// so an error can only come from that change.
const char* kItem =
    R"({"file_path":"/a/x.pdf","file_name":"x.pdf","category":"Docs","category_id":"docs","tag":"Docs",)"
    R"("target_folder":"/a/Docs","confidence":0.5,"reason":"rule","is_protected":false,"protection_reason":""})";

// Erasing a key that is not there does nothing, so a misspelt key would leave the item complete
// and the case would test nothing.
std::string item_without(const std::string& key) {
  Json j = Json::parse(kItem);
  j.erase(key);
  return j.dump();
}

// `items` is the text of a JSON array and becomes the "Docs" category. `drop` names a top-level
// key to erase, with the empty default keeping them all. `total_files` stays 1 whatever the items
// are, and "[]" is still expected to read, so the count is not compared with the items.
std::string plan_with(const std::string& items, const std::string& drop = "") {
  Json j = Json::parse(R"({"categories":{"Docs":[]},"category_ids":{"Docs":"docs"},"unclassified":[],)"
                       R"("protected":[],"total_files":1,"confidence_avg":0.5})");
  j["categories"]["Docs"] = Json::parse(items);
  if (!drop.empty()) j.erase(drop);
  return j.dump();
}

}  // namespace

TEST(FileEntryRecord, WritesKeysInDeclarationOrder) {
  commands::FileEntry e{"a.txt", "/d/a.txt", false, 3, 1700000000, "text"};
  // The comparison is on text rather than on trees because key order is part of what is checked.
  EXPECT_EQ(Json(e).dump(),
            R"({"name":"a.txt","path":"/d/a.txt","is_dir":false,"size":3,"modified":1700000000,"kind":"text"})");
}

TEST(FileEntryRecord, ReadingIsStrict) {
  using commands::FileEntry;
  // Left without its closing brace so that a case can either end the object or append another key
  // first.
  const std::string full = R"({"name":"a","path":"/a","is_dir":false,"size":1,"modified":2,"kind":"other")";
  struct Case {
    std::string json, expected;
  };
  // Unknown keys are skipped, while a missing key, a wrong type or a negative size is an error. An
  // array is taken as the fields in order, which is why "[]" complains of its length and the bare
  // string of its type.
  const Case cases[] = {
      {full + "}", "<read>"},
      {full + R"(,"extra":[1,2]})", "<read>"},
      {R"({"name":"a","path":"/a","is_dir":false,"size":1,"modified":2})", "missing field `kind`"},
      {R"({"name":"a","path":"/a","is_dir":"no","size":1,"modified":2,"kind":"x"})",
       "invalid type: string \"no\", expected a boolean"},
      {R"({"name":"a","path":"/a","is_dir":false,"size":-1,"modified":2,"kind":"x"})",
       "invalid value: integer `-1`, expected u64"},
      {"[]", "invalid length 0, expected struct FileEntry with 6 elements"},
      {"\"a\"", "invalid type: string \"a\", expected struct FileEntry"},
  };
  for (const auto& c : cases) EXPECT_EQ(complaint<FileEntry>(c.json), c.expected) << c.json;
}

TEST(SortOptionsRecord, BothKeysRequired) {
  EXPECT_EQ(complaint<commands::SortOptions>(R"({"field":"size"})"), "missing field `ascending`");
  EXPECT_EQ(complaint<commands::SortOptions>(R"({"field":"size","ascending":false,"x":1})"), "<read>");
}

TEST(SearchOptionsRecord, ObjectOrArrayWithRequiredAndRepeatedFields) {
  using commands::SearchOptions;
  struct Case {
    std::string json, expected;
  };
  // `max_depth` may be left out or null, the other two fields may not. With both missing, the
  // first in field order, `pattern`, is named. A repeat is an error for a known field only:
  // `pattern` twice fails, `other` twice is skipped like any unknown key.
  const Case cases[] = {
      {R"({"pattern":"a","include_hidden":false})", "<read>"},
      {R"({"pattern":"a","max_depth":null,"include_hidden":false})", "<read>"},
      {R"(["a",3,true])", "<read>"},
      {R"({"include_hidden":false})", "missing field `pattern`"},
      {R"({})", "missing field `pattern`"},
      {R"({"pattern":"a"})", "missing field `include_hidden`"},
      {R"({"pattern":"a","pattern":"b","include_hidden":true})", "duplicate field `pattern`"},
      {R"({"pattern":"a","include_hidden":true,"other":1,"other":2})", "<read>"},
      {R"({"pattern":"a","max_depth":-2,"include_hidden":true})", "invalid value: integer `-2`, expected u64"},
      {"7", "invalid type: integer `7`, expected struct SearchOptions"},
  };
  for (const auto& c : cases) EXPECT_EQ(complaint<SearchOptions>(c.json), c.expected) << c.json;

  // The array form has no keys, so the values show that position alone assigns them: pattern,
  // depth, hidden flag.
  auto read = common::read_json<SearchOptions>(parse(R"(["a",3,true])"));
  ASSERT_TRUE(read.ok());
  EXPECT_EQ(read->pattern, "a");
  EXPECT_EQ(read->max_depth, 3u);
  EXPECT_TRUE(read->include_hidden);
}

// Unlike the structs above, the triple has no object form. Too few and too many elements are
// reported in different words, so both lengths are tried.
TEST(FileTripleRecord, ExactlyThreeStrings) {
  using ai_classify::FileTriple;
  EXPECT_EQ(complaint<FileTriple>(R"(["/a/x.md","x.md","text"])"), "<read>");
  EXPECT_EQ(complaint<FileTriple>(R"(["/a/x.md","x.md"])"), "invalid length 2, expected a tuple of size 3");
  EXPECT_EQ(complaint<FileTriple>(R"(["/a","a","text","x"])"), "invalid length 4, expected fewer elements in array");
  EXPECT_EQ(complaint<FileTriple>(R"(["/a","a",3])"), "invalid type: integer `3`, expected a string");
  EXPECT_EQ(complaint<FileTriple>(R"({"path":"/a"})"), "invalid type: map, expected a tuple of size 3");
}

TEST(ClassifyPlanRecord, ReadingRules) {
  using ai_classify::ClassifyPlan;
  struct Case {
    std::string json, expected;
  };
  // An integer is accepted where a float is expected, but 1 does not stand in for true; these two
  // items pin both sides of that.
  Json one_as_int = Json::parse(kItem);
  one_as_int["confidence"] = 1;
  Json protected_as_int = Json::parse(kItem);
  protected_as_int["is_protected"] = 1;
  Json with_extra = Json::parse(kItem);
  with_extra["note"] = "x";
  // `category_ids` in the plan and `category_id` in an item may be absent, whereas `unclassified`
  // and `tag` may not. An error inside an item comes out as the whole complaint, with no path to
  // the item.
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
  for (const auto& c : cases) EXPECT_EQ(complaint<ClassifyPlan>(c.json), c.expected) << c.json;

  // Reading without complaint is not enough here: the absent map must come out empty and the
  // integer 1 as 1.0.
  auto plan = common::read_json<ClassifyPlan>(parse(plan_with("[" + one_as_int.dump() + "]", "category_ids")));
  ASSERT_TRUE(plan.ok());
  EXPECT_TRUE(plan->category_ids.empty());
  EXPECT_FLOAT_EQ(plan->categories["Docs"][0].confidence, 1.0f);
}

// Floats must be written with the shortest digits that identify the float. Widened to double
// first, 0.1f would print as 0.10000000149011612 instead of 0.1.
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

TEST(Records, DirectTextIsTheTreeDumpByteForByte) {
  ai_classify::ClassifyPlan plan;
  // Picks text on which two writers could easily differ: a multi-byte character, a tab that needs
  // escaping and a byte that is not valid UTF-8.
  ai_classify::ClassifyItem item{
      "/a/\xE5\x9B\xBE.pdf", "\xE5\x9B\xBE.pdf", "Docs", "docs", "Docs", "/a/Docs", 0.7f, "tab\there", true,
      "bad \xFF byte"};
  plan.categories["Docs"] = {item, item};
  plan.categories["A"] = {};
  plan.category_ids["Docs"] = "docs";
  plan.unclassified.push_back(item);
  plan.total_files = 3;
  plan.confidence_avg = 0.3f;
  // Compares the text written straight from the record with the dump of the tree built from it, so
  // a change to one way of writing must be matched in the other.
  const auto same = [](const auto& record) {
    EXPECT_EQ(common::to_json_text(record).text, common::dump_json(Json(record)));
  };
  same(plan);
  same(
      std::vector<commands::FileEntry>{{"a\nb", "/d/a\nb", true, 0, 0, "folder"}, {"\x01", "/\x01", false, 9, 1, "x"}});
  same(commands::SearchOptions{"p", std::nullopt, true});
  same(commands::SearchOptions{"p", 7, false});
  same(commands::SortOptions{"size", false});
  same(ai_classify::FileTriple{"/p", "p", "text"});
  same(ai_classify::ModelStatus{true, "/m", 5});
  same(commands::DiskInfo{1, 2, 3});
  same(commands::HashResult{"/f", "sha256", "ab"});
  same(commands::PlatformInfo{"linux", false, "/home/u", "/", {{"Home", "home", "/home/u"}}});
  same(commands::VolumeInfo{"File System", "File System", "/", 10, 5, 5, false, "fixed"});
  // The 14 characters up to the first colon are checked against a literal, since `same` only shows
  // that the two writers agree.
  EXPECT_EQ(common::to_json_text(plan).text.substr(0, 14), R"({"categories":)");
}
