/*
 * Checks that a sample model status, written directly as text, matches its JSON tree dump.
 */
#include "commands/classify/ai_model_status.h"

#include <gtest/gtest.h>

#include "support/json_records.h"

TEST(ModelStatusRecord, DirectTextIsTheTreeDumpByteForByte) {
  testsupport::expect_direct_text_is_tree_dump(ai_classify::ModelStatus{true, "/m", 5});
}
