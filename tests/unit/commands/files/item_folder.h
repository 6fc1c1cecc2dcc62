// A temporary folder for the tests of the file browser's single-item commands.
#pragma once

#include <string>

#include <gtest/gtest.h>

#include "support/temp_home.h"

namespace itemtest {

class ItemFolder : public testing::Test {
 protected:
  testsupport::TempDir dir_;
  std::string at(const std::string& name) const { return (dir_.path() / name).string(); }
};

}  // namespace itemtest
