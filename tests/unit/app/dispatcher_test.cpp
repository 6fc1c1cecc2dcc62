/*
 * Checks the command table and the way a request takes through it: the name is looked up, the
 * arguments are decoded, the body runs on the thread its row asks for, and the answer comes back
 * through the request's callback. Some tests go through the real table by name; others build a row
 * of their own and hand it to app::execute, so that threads, order and failures can be observed
 * directly. The bodies of those rows capture nothing and report through static variables or
 * through their answer. Tests wait on a future for answers that may come from another thread, and
 * that wait also makes what the body wrote visible to them.
 */
#include <atomic>
#include <future>
#include <mutex>
#include <vector>
#include <set>
#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>

#include "app/command_table.h"
#include "services/cancel.h"
#include "support/dispatch.h"
#include "support/temp_home.h"

using app::Answer;
using app::Runs;
using common::Json;
using testsupport::call;
using testsupport::TestServices;

namespace {

// A success becomes a text that no expected error equals, so a wrong outcome fails the comparison
// and shows the answer, with no call to error() on a success.
std::string error_of(const Answer& a) { return a.ok() ? "<ok " + a.value().text + ">" : a.error(); }

// Runs a row of our own through the same execution path as the table's rows.
Answer run_spec(const app::CommandSpec& spec, const app::Services& services, Json args) {
  // The callback refers to this local promise, which get() below keeps alive until the answer has
  // arrived. A request that is never answered would hang the test here, and a second answer would
  // make set_value throw.
  std::promise<Answer> promise;
  auto future = promise.get_future();
  app::execute(spec, services, app::Request{std::string(spec.name), std::move(args), [&promise](Answer a) {
                                              promise.set_value(std::move(a));
                                            }});
  return future.get();
}

}  // namespace

// Where each command runs is its row's alone; what is checked here is the rule behind a few.
TEST(CommandTable, HasEveryCommandOnceAndTheClipboardOnTheDeliveringThread) {
  std::set<std::string> names;
  for (const auto& info : app::command_table()) {
    const std::string name(info.name);
    EXPECT_TRUE(names.insert(name).second) << "twice: " << name;
    // The host's clipboard may only be used on the thread that delivers requests.
    if (name.starts_with("clipboard_")) EXPECT_EQ(info.runs, Runs::Sync) << name;
  }
  // Since the names are collected in a set, a repeated row would also lower this number. Adding or
  // removing a command means changing it.
  EXPECT_EQ(names.size(), 58u);
}

// The delivering thread is the desktop program's GTK main thread: nothing there may wait on a
// child process, the disk or a lock, or the window stops repainting. What remains there reads
// only the environment or a small map, or must run there (the clipboard).
TEST(CommandTable, OnlyCommandsThatNeverWaitRunOnTheDeliveringThread) {
  // The whole set is compared, so the test fails both when a command moves onto the delivering
  // thread and when one leaves it.
  std::set<std::string> sync;
  for (const auto& info : app::command_table()) {
    if (info.runs == Runs::Sync) sync.insert(std::string(info.name));
  }
  // get_platform_info reads the user's folder names from a file: it runs on the pool.
  EXPECT_EQ(sync, (std::set<std::string>{"get_os_locale", "cancel_task", "home_dir", "clipboard_read_files",
                                         "clipboard_write_files"}));
}

// The page stops listening to a flow's events once it has the flow's answer, so those answers
// wait for the events queued before them; every other answer may overtake queued events.
TEST(CommandTable, TheAnswersThatFollowTheirOwnEvents) {
  std::set<std::string> after;
  for (const auto& info : app::command_table()) {
    if (info.answer == app::AnswerOrder::AfterEvents) after.insert(std::string(info.name));
  }
  EXPECT_EQ(after,
            (std::set<std::string>{"search_files", "search_file_content", "find_duplicates", "list_files_by_kind",
                                   "download_embedding_model", "ai_classify_files", "ai_classify_custom"}));
  EXPECT_EQ(app::answer_order("list_directory"), app::AnswerOrder::Overtakes);
  EXPECT_EQ(app::answer_order("find_duplicates"), app::AnswerOrder::AfterEvents);
  // A name that is not in the table gets the ordinary order and no error; the dispatcher is what
  // reports unknown names.
  EXPECT_EQ(app::answer_order("no_such_command"), app::AnswerOrder::Overtakes);
}

// The form a request asks for reaches the command: a listing in columns, other commands as ever.
TEST(CommandDispatcher, AListingAskedForInColumnsIsAnsweredInColumns) {
  TestServices t;
  testsupport::TempDir dir;
  testsupport::write_file(dir.path() / "a.txt", "abc");
  // Like run_spec, but by name through app::dispatch, so the requested form has to travel the full
  // way to the real command.
  const auto ask = [&](const std::string& cmd, Json args, app::AnswerForm form) {
    std::promise<Answer> promise;
    auto future = promise.get_future();
    app::dispatch(t.services,
                  app::Request{cmd, std::move(args), [&](Answer a) { promise.set_value(std::move(a)); }, form});
    return future.get();
  };
  const Json path{{"path", dir.path().string()}};
  const Answer columns = ask("list_directory", path, app::AnswerForm::Columns);
  ASSERT_TRUE(columns) << columns.error();
  const Json tree = testsupport::answer_tree(columns);
  // In columns the folder is given once, with its closing slash, and the rows start with the bare
  // name: folder plus "a.txt" is the full path that the records form below carries in each entry.
  EXPECT_EQ(tree.at("folder"), Json(dir.path().string() + "/"));
  EXPECT_EQ(tree.at("rows").at(0), Json("a.txt"));
  EXPECT_EQ(tree.at("kinds"), Json::array({"text"}));
  const Answer records = ask("list_directory", path, app::AnswerForm::Records);
  ASSERT_TRUE(records) << records.error();
  EXPECT_EQ(testsupport::answer_tree(records).at(0).at("path"), Json((dir.path() / "a.txt").string()));
  // home_dir has no column form, so asking for one must change nothing.
  EXPECT_EQ(ask("home_dir", Json::object(), app::AnswerForm::Columns).value(),
            ask("home_dir", Json::object(), app::AnswerForm::Records).value());
}

TEST(CommandDispatcher, EveryNameRoutesAndItsTwinsAreNotFound) {
  TestServices t;
  for (const auto& info : app::command_table()) {
    const std::string name(info.name);
    std::string upper = name;
    upper[0] = static_cast<char>(std::toupper(upper[0]));
    // Names match exactly, without case folding or trimming. For home_dir the twins are
    // "Home_dir", "home_dir " with a space behind, " home_dir" with one in front, and one ending
    // in a newline.
    for (const std::string& twin : {upper, name + " ", " " + name, name + "\n"}) {
      app::Request req{twin, Json::object(), [](Answer) { FAIL() << "a declined request is not answered"; }};
      // On a false return the request must still be whole: the callback may not be moved out
      // before the name is known, because the caller still needs it to answer.
      EXPECT_FALSE(app::command_dispatcher(t.services, req)) << twin;
      ASSERT_TRUE(req.respond) << "a declined request stays with the host";
      EXPECT_EQ(error_of(call(t.services, twin, Json::object())), "Command " + twin + " not found");
    }
  }
}

TEST(CommandDispatcher, RequiredArgumentsAreNamedWhenMissing) {
  // Each row with required arguments: an empty object names its first one.
  TestServices t;
  const std::pair<std::string, std::string> rows[] = {
      {"cancel_task", "taskId"},       {"list_directory", "path"},        {"sort_entries", "entries"},
      {"rename_item", "oldPath"},      {"move_entries", "paths"},         {"restore_from_trash", "trashPath"},
      {"get_file_icon", "path"},       {"export_encrypted_zip", "paths"}, {"semantic_search", "query"},
      {"ai_classify_files", "files"},  {"ai_execute_classify", "plan"},   {"search_files", "root"},
      {"list_files_by_kind", "kinds"}, {"eject_volume", "mountPoint"},    {"delete_vector_index", "filePath"},
  };
  // For cancel_task the text reads: invalid args `taskId` for command `cancel_task`: command
  // cancel_task missing required key taskId. Where a command needs several arguments, the one
  // named also fixes the order of decoding: rename_item names oldPath, not newName.
  for (const auto& [cmd, key] : rows) {
    EXPECT_EQ(error_of(call(t.services, cmd, Json::object())),
              "invalid args `" + key + "` for command `" + cmd + "`: command " + cmd + " missing required key " + key);
  }
}

TEST(CommandDispatcher, ArgumentErrorsByTable) {
  TestServices t;
  struct Case {
    std::string cmd;
    std::string args;
    std::string expected;
  };
  // The wording tells a wrong type from a wrong value: 1.5 is an invalid type for a u32, while -1
  // and 4294967296, which is 2^32 and one past the largest u32, are integers out of range. An
  // error inside a nested value is reported under the top-level argument, so the absent `kind` of
  // an entry appears under `entries`. searchId may be left out, as the table above shows by naming
  // root first, but when given it must still be a number.
  const Case cases[] = {
      {"cancel_task", R"({"taskId":-1})",
       "invalid args `taskId` for command `cancel_task`: invalid value: integer `-1`, expected u32"},
      {"cancel_task", R"({"taskId":4294967296})",
       "invalid args `taskId` for command `cancel_task`: invalid value: integer `4294967296`, expected u32"},
      {"cancel_task", R"({"taskId":1.5})",
       "invalid args `taskId` for command `cancel_task`: invalid type: floating point `1.5`, expected u32"},
      {"cancel_task", R"({"taskId":null})",
       "invalid args `taskId` for command `cancel_task`: invalid type: null, expected u32"},
      {"list_directory", R"({"path":42})",
       "invalid args `path` for command `list_directory`: invalid type: integer `42`, expected a string"},
      {"move_entries", R"({"paths":["/a",1],"destDir":"/b"})",
       "invalid args `paths` for command `move_entries`: invalid type: integer `1`, expected a string"},
      {"rename_item", R"({"oldPath":"/a"})",
       "invalid args `newName` for command `rename_item`: command rename_item missing required key newName"},
      {"sort_entries",
       R"({"entries":[{"name":"a","path":"/a","is_dir":false,"size":1,"modified":2}],)"
       R"("options":{"field":"name","ascending":true}})",
       "invalid args `entries` for command `sort_entries`: missing field `kind`"},
      {"search_files", R"({"root":"/","options":{"pattern":"a","pattern":"b","include_hidden":false}})",
       "invalid args `options` for command `search_files`: duplicate field `pattern`"},
      {"search_files", R"({"searchId":"3","root":"/","options":{"pattern":"a","include_hidden":false}})",
       "invalid args `searchId` for command `search_files`: invalid type: string \"3\", expected u32"},
      {"ai_classify_files", R"({"files":[["/a","a"]]})",
       "invalid args `files` for command `ai_classify_files`: invalid length 2, expected a tuple of size 3"},
      {"build_vector_index", R"({"root":"/r","useInt8":"yes"})",
       "invalid args `useInt8` for command `build_vector_index`: invalid type: string \"yes\", expected a boolean"},
      {"list_files_by_kind", R"({"kinds":["image"],"maxDepth":-3})",
       "invalid args `maxDepth` for command `list_files_by_kind`: invalid value: integer `-3`, expected u64"},
  };
  for (const auto& c : cases) {
    // Both members of a repeated key have to survive parsing, or the decoder could never report
    // the duplicate `pattern`.
    auto args = common::parse_json(c.args, common::DuplicateKeys::Keep);
    ASSERT_TRUE(args.ok());
    EXPECT_EQ(error_of(call(t.services, c.cmd, args.value())), c.expected) << c.cmd << " " << c.args;
  }
}

TEST(CommandDispatcher, NothingRunsBeforeEveryArgumentDecodes) {
  TestServices t;
  // cancel_task would set this flag, so a flag still unset shows that the body did not run.
  auto flag = commands::register_cancel_flag(4242);
  // A number in quotes, a floating point number even though it is whole, and a key in the wrong
  // case are all refused.
  for (const char* bad : {R"({"taskId":"4242"})", R"({"taskId":4242.0})", R"({"taskid":4242})"}) {
    EXPECT_FALSE(call(t.services, "cancel_task", Json::parse(bad)).ok()) << bad;
    EXPECT_FALSE(flag->load()) << bad;
  }
  // Keys the command does not know are ignored, and a command without a result answers null.
  auto ok = call(t.services, "cancel_task", Json::parse(R"({"taskId":4242,"extra":true})"));
  ASSERT_TRUE(ok.ok());
  EXPECT_EQ(ok.value().text, "null");
  EXPECT_TRUE(flag->load());
}

TEST(CommandDispatcher, LaterArgumentErrorStopsAnEarlierValidOne) {
  // The body would set the flag; the second argument fails, so it never runs.
  static std::atomic<bool> ran{false};
  const app::CommandSpec spec{"two_args_cmd", Runs::Async, "{}", [](const app::Call& c) {
                                // bind_args decodes the listed arguments in order and calls the
                                // inner lambda only when all of them succeed. Here taskId decodes
                                // to 1 and root then fails.
                                return app::bind_args(
                                    c,
                                    [](std::uint32_t, const std::string&) {
                                      ran = true;
                                      return app::answer(error::Unit{});
                                    },
                                    app::arg<std::uint32_t>("taskId"), app::arg<std::string>("root"));
                              }};
  TestServices t;
  EXPECT_EQ(error_of(run_spec(spec, t.services, Json::parse(R"({"taskId":1,"root":false})"))),
            "invalid args `root` for command `two_args_cmd`: invalid type: boolean `false`, expected a string");
  // This can be checked straight away because run_spec returns only after the answer has arrived.
  EXPECT_FALSE(ran);
}

TEST(CommandDispatcher, OptionalArgumentsMissingOrNullAreAbsent) {
  const app::CommandSpec spec{
      "optional_cmd", Runs::Sync, "{}", [](const app::Call& c) {
        return app::bind_args(
            c,
            [](const std::optional<std::uint32_t>& size, const std::optional<std::string>& s) {
              // The answer repeats what the body received, with "absent" for an empty optional, so
              // its text shows how each argument was decoded.
              Json j = Json::array({size ? Json(*size) : Json("absent"), s ? Json(*s) : Json("absent")});
              return app::answer(j);
            },
            app::arg<std::optional<std::uint32_t>>("size"), app::arg<std::optional<std::string>>("scope"));
      }};
  TestServices t;
  struct Case {
    const char* args;
    const char* expected;
  };
  // A null counts as missing. In the last case the key appears twice and the later value, 16,
  // wins: top-level arguments differ here from the fields of a nested object, where a repeated key
  // is an error.
  const Case cases[] = {
      {R"({})", R"(["absent","absent"])"},
      {R"({"size":null,"scope":null})", R"(["absent","absent"])"},
      {R"({"size":48,"scope":"machine"})", R"([48,"machine"])"},
      {R"({"size":48,"size":16})", R"([16,"absent"])"},
  };
  for (const auto& c : cases) {
    auto args = common::parse_json(c.args, common::DuplicateKeys::Keep);
    auto a = run_spec(spec, t.services, args.value());
    ASSERT_TRUE(a.ok()) << c.args << " " << a.error();
    EXPECT_EQ(a.value().text, c.expected) << c.args;
  }
}

TEST(CommandDispatcher, SyncRunsOnTheDeliveringThreadAsyncElsewhere) {
  // No lock is needed: the body writes this before the answer is delivered, and run_spec waits for
  // that answer before the test reads it.
  static std::thread::id seen;
  auto make = [](Runs runs) {
    return app::CommandSpec{"thread_probe", runs, "{}", [](const app::Call& c) {
                              return app::bind_args(c, [] {
                                seen = std::this_thread::get_id();
                                return app::answer(error::Unit{});
                              });
                            }};
  };
  TestServices t;
  ASSERT_TRUE(run_spec(make(Runs::Sync), t.services, Json::object()).ok());
  EXPECT_EQ(seen, std::this_thread::get_id());
  // Both kinds of asynchronous row must leave the delivering thread. After the Sync run `seen`
  // still holds this thread's id, so the first round would also fail if the body had not run.
  for (Runs runs : {Runs::Async, Runs::AsyncPool}) {
    ASSERT_TRUE(run_spec(make(runs), t.services, Json::object()).ok());
    EXPECT_NE(seen, std::this_thread::get_id());
  }
}

TEST(CommandDispatcher, QueuedRowsDecodeOnTheDeliveringThreadAndRunInTheirLaneInOrder) {
  // The bodies run away from the test's thread, so the list they append to is guarded by this
  // mutex.
  static std::mutex mutex;
  static std::vector<std::pair<int, std::thread::id>> ran;
  const app::CommandSpec spec{"queued_probe", Runs::Queued, "{}",
                              [](const app::Call& c) {
                                return app::bind_args(
                                    c,
                                    [](const std::uint32_t& n) {
                                      std::lock_guard lock(mutex);
                                      ran.emplace_back(static_cast<int>(n), std::this_thread::get_id());
                                      return app::answer(Json(n));
                                    },
                                    app::arg<std::uint32_t>("n"));
                              },
                              app::Lane::Tags};
  TestServices t;
  std::vector<std::future<Answer>> answers;
  for (int n = 0; n < 50; ++n) {
    // The promise is shared with the callback because the answer may come after this round of the
    // loop has ended.
    auto promise = std::make_shared<std::promise<Answer>>();
    answers.push_back(promise->get_future());
    app::execute(spec, t.services,
                 app::Request{"queued_probe", Json{{"n", static_cast<unsigned>(n)}},
                              [promise](Answer a) { promise->set_value(std::move(a)); }});
  }
  // An argument error is answered at once, on the delivering thread.
  bool bad_answered = false;
  // A plain bool captured by reference is enough because the answer comes before execute returns,
  // even with queued work possibly still running. Decoding does not wait for the lane.
  app::execute(spec, t.services,
               app::Request{"queued_probe", Json{{"n", "x"}}, [&](Answer a) { bad_answered = !a.ok(); }});
  EXPECT_TRUE(bad_answered);
  // Waiting for all fifty answers also ensures that every body has finished before the list is
  // examined. Each answer must carry its own number.
  for (int n = 0; n < 50; ++n) EXPECT_EQ(answers[n].get().value().text, std::to_string(n));
  std::lock_guard lock(mutex);
  // Fifty and not fifty-one: the request with the bad argument never reached its body.
  ASSERT_EQ(ran.size(), 50u);
  for (int n = 0; n < 50; ++n) {
    // The list is in the order of running, so entry n holding n means the lane kept the order of
    // delivery.
    EXPECT_EQ(ran[n].first, n);
    EXPECT_NE(ran[n].second, std::this_thread::get_id());
  }
}

TEST(CommandDispatcher, TwoAsyncRequestsAreAnsweredIndependently) {
  // The first request waits until the second has been answered: one after the other
  // would never finish.
  static std::promise<void> second_answered;
  static std::shared_future<void> gate = second_answered.get_future().share();
  const app::CommandSpec waits{"waits_cmd", Runs::Async, "{}", [](const app::Call& c) {
                                 return app::bind_args(c, [] {
                                   // The limit turns a dispatcher that runs requests one after the
                                   // other into a failed test with a readable text, where an
                                   // endless wait would hang the whole run.
                                   if (gate.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
                                     return Answer(error::err(std::string("not independent")));
                                   }
                                   return app::answer(Json("first"));
                                 });
                               }};
  const app::CommandSpec quick{"quick_cmd", Runs::AsyncPool, "{}", [](const app::Call& c) {
                                 return app::bind_args(c, [] { return app::answer(Json("second")); });
                               }};
  TestServices t;
  std::promise<Answer> first;
  auto first_answer = first.get_future();
  // execute must return while this body is still waiting at the gate; the second request is sent
  // from this same thread.
  app::execute(waits, t.services, app::Request{"waits_cmd", Json::object(), [&](Answer a) { first.set_value(a); }});
  auto second = run_spec(quick, t.services, Json::object());
  ASSERT_TRUE(second.ok());
  EXPECT_EQ(second.value().text, "\"second\"");
  // The gate opens only after the second answer has been checked, so the first body cannot have
  // finished earlier.
  second_answered.set_value();
  auto a = first_answer.get();
  ASSERT_TRUE(a.ok()) << a.error();
  EXPECT_EQ(a.value().text, "\"first\"");
}

TEST(CommandDispatcher, AbnormalEndOfBlockingWorkIsAnsweredWithItsText) {
  // The third field is the pattern for such failures: the exception's text takes the place of {},
  // so "boom" becomes "search failed: boom". The exception must be caught on the worker thread,
  // since one that left the thread would end the program.
  const app::CommandSpec spec{"crashing_cmd", Runs::AsyncPool, "search failed: {}", [](const app::Call& c) {
                                return app::bind_args(c, []() -> Answer { throw std::runtime_error("boom"); });
                              }};
  TestServices t;
  EXPECT_EQ(error_of(run_spec(spec, t.services, Json::object())), "search failed: boom");
}

TEST(GetOsLocale, AnswersATagOrNull) {
  TestServices t;
  auto a = call(t.services, "get_os_locale", Json::object());
  ASSERT_TRUE(a.ok());
  // The tag depends on the machine the test runs on, so only the form is fixed: null or a JSON
  // string.
  EXPECT_TRUE(a.value().text == "null" || a.value().text.starts_with('"'));
}
