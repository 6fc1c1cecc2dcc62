#include "app/handle_sink.h"

#include <gtest/gtest.h>

namespace {

// A host that records what reaches it, trees and texts apart.
class TwoDoorHandle final : public runtime::AppHandle {
 public:
  void emit(std::string_view event, const common::Json& payload) override {
    trees.emplace_back(std::string(event), payload.dump());
  }
  void emit_text(std::string_view event, const common::JsonText& payload) override {
    texts.emplace_back(std::string(event), payload.text);
  }
  std::optional<std::filesystem::path> resolve_resource(const std::filesystem::path&) override { return {}; }

  std::vector<std::pair<std::string, std::string>> trees;
  std::vector<std::pair<std::string, std::string>> texts;
};

using Sent = std::vector<std::pair<std::string, std::string>>;

// A written payload reaches the host as the text it is, never read back into a tree.
TEST(HandleSink, EachPayloadTakesItsOwnDoorToTheHost) {
  auto host = std::make_shared<TwoDoorHandle>();
  const app::HandleSink sink(host);
  sink.emit("tree", common::Json{{"a", 1}});
  sink.emit("text", common::JsonText{R"({"b": 2})"});
  EXPECT_EQ(host->trees, (Sent{{"tree", R"({"a":1})"}}));
  EXPECT_EQ(host->texts, (Sent{{"text", R"({"b": 2})"}}));
}

TEST(HandleSink, WithoutAHostEventsGoNowhere) {
  const app::HandleSink sink(nullptr);
  sink.emit("tree", common::Json::object());
  sink.emit("text", common::JsonText{"{}"});
  SUCCEED();
}

}  // namespace
