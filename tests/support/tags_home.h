// A temporary home for the tag store, whose files go through a seam a test may fail.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "ai_classify/tags_store.h"
#include "support/fault_fs.h"
#include "support/scoped_env.h"
#include "support/temp_home.h"

namespace testsupport {

class TagsHome : public testing::Test {
 protected:
  TempDir home_{"sorvanta-tagging"};
  ScopedEnv home_env_{"HOME", home_.path().c_str()};
  FaultFs files_;

  std::string at(const std::string& name) const { return (home_.path() / "work" / name).string(); }
  ai_classify::TagsDb store() { return ai_classify::read_tags_db(files_); }
};

}  // namespace testsupport
