/*
 * Checks the text protocol between page and shell. A request is parsed into id, command, arguments
 * and answer form, or into an error that carries the id where one was found. Answers and events
 * are written around a value that is already JSON text, and each command's answer is given a place
 * ahead of or behind the messages waiting for the page.
 */
#include "shell_core/ipc_message.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace shell_core {
namespace {

using common::Json;

TEST(IpcMessage, ReadsRequests) {
  auto m = parse_ipc_message(R"({"id":7,"cmd":"list_directory","args":{"path":"/tmp"}})");
  ASSERT_TRUE(m);
  EXPECT_EQ(m->id, Json(7));
  EXPECT_EQ(m->cmd, "list_directory");
  EXPECT_EQ(m->args, Json::parse(R"({"path":"/tmp"})"));
  auto no_args = parse_ipc_message(R"({"id":8,"cmd":"home_dir"})");
  ASSERT_TRUE(no_args);
  // Missing args become an empty object, so a command need not tell the two apart.
  EXPECT_TRUE(no_args->args.is_object());
}

TEST(IpcMessage, AsksForColumnsOnlyWithTheFormColumns) {
  // The form is compared exactly, with case, and a value that is not a string falls back to
  // records without an error. With a repeated key the last one counts, here records.
  const std::pair<const char*, app::AnswerForm> cases[] = {
      {R"({"id":1,"cmd":"list_directory","args":{},"form":"columns"})", app::AnswerForm::Columns},
      {R"({"id":1,"cmd":"list_directory","args":{}})", app::AnswerForm::Records},
      {R"({"id":1,"cmd":"list_directory","form":"Columns"})", app::AnswerForm::Records},
      {R"({"id":1,"cmd":"list_directory","form":["columns"]})", app::AnswerForm::Records},
      {R"({"id":1,"cmd":"list_directory","form":"columns","form":"records"})", app::AnswerForm::Records},
  };
  for (const auto& [text, form] : cases) {
    SCOPED_TRACE(text);
    auto m = parse_ipc_message(text);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->form, form);
  }
}

TEST(IpcMessage, RefusesMalformedRequestsWithTheirIdWhenThereIsOne) {
  // The id in the error lets the page match it to its call; it is null where the request has no
  // usable one.
  const std::tuple<const char*, Json, const char*> cases[] = {
      {"[1,2]", nullptr, "request must be a JSON object"},
      {R"({"cmd":"x"})", nullptr, "request needs a numeric \"id\" and a string \"cmd\""},
      {R"({"id":3,"cmd":5})", 3, "request needs a numeric \"id\" and a string \"cmd\""},
      {R"({"id":4,"cmd":"x","args":[1]})", 4, "\"args\" must be a JSON object"},
  };
  for (const auto& [text, id, error] : cases) {
    SCOPED_TRACE(text);
    auto m = parse_ipc_message(text);
    ASSERT_FALSE(m);
    EXPECT_EQ(m.error().id, id);
    EXPECT_EQ(m.error().text, error);
  }
  auto not_json = parse_ipc_message("{oops");
  ASSERT_FALSE(not_json);
  // The rest of the text is the parser's own wording, so only the start is compared.
  EXPECT_EQ(not_json.error().text.rfind("request is not JSON: ", 0), 0u);
}

TEST(IpcMessage, DeeplyNestedArgsAreRefusedWithTheirId) {
  // 129 arrays are just past the limit of 128 and 70000 are far past it. Both must end in the same
  // error, with the id that stands before the arguments.
  for (const std::size_t depth : {std::size_t{129}, std::size_t{70000}}) {
    std::string args;
    for (std::size_t i = 0; i < depth; ++i) args += "[";
    args.append(depth, ']');
    auto m = parse_ipc_message(R"({"id":11,"cmd":"cancel_task","args":)" + args + "}");
    ASSERT_FALSE(m) << depth;
    EXPECT_EQ(m.error().id, Json(11));
    EXPECT_EQ(m.error().text, "request is not JSON: JSON nests deeper than 128 levels");
  }
}

TEST(IpcMessage, AnAnswerIsWrittenIntoItsValuesBuffer) {
  for (const bool ok : {true, false}) {
    common::JsonText value{R"(["a large answer"])"};
    // The envelope adds 27 bytes for true and 28 for false, so 64 spare bytes are enough to write
    // it without a new allocation. The address is taken after this call, since reserving may move
    // the text.
    value.text.reserve(value.text.size() + 64);
    const char* buffer = value.text.data();
    const std::string message = answer_message(Json(7), ok, std::move(value));
    // The same address shows that a large answer was not copied.
    EXPECT_EQ(message.data(), buffer) << ok;
    EXPECT_EQ(message, fmt::format(R"({{"id":7,"ok":{},"value":["a large answer"]}})", ok)) << ok;
  }
}

TEST(IpcMessage, MessagesCarryTheValueAsWritten) {
  EXPECT_EQ(answer_message(Json(12), true, common::to_json_text(Json::parse(R"({"a":[1,"b"]})"))),
            R"({"id":12,"ok":true,"value":{"a":[1,"b"]}})");
  EXPECT_EQ(answer_message(Json(3), false, common::to_json_text(Json("Command x not found"))),
            R"({"id":3,"ok":false,"value":"Command x not found"})");
  EXPECT_EQ(event_message("index-progress", Json::parse(R"({"processed":1,"total":2})")),
            R"({"event":"index-progress","payload":{"processed":1,"total":2}})");
}

TEST(IpcMessage, AnEventWrittenAsTextReadsAsItsTree) {
  // Holds what is easily damaged in writing: a line separator, a closing script tag, quotes, a
  // backslash, control characters and multi-byte characters.
  const Json payload = {{"groups", {{{"name", "a\xE2\x80\xA8</script>\"'\\\n\x01\xE5\x9B\xBE\xF0\x9F\x98\x80"}}}},
                        {"task_id", nullptr}};
  // Compared as parsed trees, since the two ways of writing may differ in their escapes.
  EXPECT_EQ(Json::parse(event_message("duplicates-partial", common::to_json_text(payload))),
            Json::parse(event_message("duplicates-partial", payload)));
  EXPECT_EQ(Json::parse(event_message("duplicates-partial", payload))["payload"], payload);
}

// A click's answer need not wait for a flood of events; a flow's answer and a plugin's (the
// updater reports progress first) follow the events queued before them.
TEST(IpcMessage, WhereEachAnswerJoinsThePagesQueue) {
  // A command that does not exist goes ahead as well, as its error is ready at once.
  const std::vector<std::pair<std::string, Place>> cases = {
      {"list_directory", Place::Ahead},       {"get_file_icon", Place::Ahead},
      {"cancel_task", Place::Ahead},          {"no_such_command", Place::Ahead},
      {"find_duplicates", Place::Behind},     {"search_files", Place::Behind},
      {"ai_classify_files", Place::Behind},   {"plugin:updater|download_and_install", Place::Behind},
      {"plugin:event|listen", Place::Behind},
  };
  for (const auto& [cmd, place] : cases) EXPECT_EQ(answer_place(cmd), place) << cmd;
}

}  // namespace
}  // namespace shell_core
