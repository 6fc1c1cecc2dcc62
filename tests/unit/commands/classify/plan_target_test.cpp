// Which target folders a plan may move a file into, judged on the text alone.
#include <gtest/gtest.h>

#include "commands/classify/plan_target.h"

namespace {

struct TargetCase {
  const char* file;
  const char* target;
  bool allowed;
};

TEST(PlanTarget, OnlyTheFilesFolderOrBelowThroughPlainNames) {
  const TargetCase cases[] = {
      {"/d/a.txt", "/d/Work", true},
      {"/d/a.txt", "/d//Work/", true},
      {"/d/./a.txt", "/d/工作办公/财务报销", true},  // two-level display names
      {"/d/a.txt", "/d", true},                      // already there: nothing moves
      {"/d/Work/a.txt", "/d/Work", true},
      {"/d/a.txt", "/d/a b", true},
      {"/d/a.txt", "/d/..", false},
      {"/d/a.txt", "/d/../etc", false},
      {"/d/a.txt", "/d/Work/../../etc", false},
      {"/d/a.txt", "/d/a\\b", false},
      {"/d/a.txt", "/etc", false},
      {"/d/a.txt", "/", false},
      {"/d/a.txt", "/dd/Work", false},
      {"/d/a.txt", "", false},
      {"/d/a.txt", "Work", false},
      {"a.txt", "Work", false},  // a bare name has no folder to stay inside
  };
  for (const auto& c : cases) {
    const auto refused = ai_classify::refuse_target_folder(c.file, c.target);
    EXPECT_EQ(!refused, c.allowed) << c.file << " -> " << c.target << ": " << refused.value_or("allowed");
  }
}

TEST(PlanTarget, RefusalsNameWhatWasRefused) {
  EXPECT_EQ(ai_classify::refuse_target_folder("/d/a.txt", "/etc"),
            "Target folder /etc does not lie inside the folder of the file");
  EXPECT_EQ(ai_classify::refuse_target_folder("/d/a.txt", "/d/x/.."), "Category folder name .. is not allowed");
  EXPECT_EQ(ai_classify::refuse_target_folder("/d/a.txt", "/d/a\\b"), "Category folder name a\\b is not allowed");
}

}  // namespace
