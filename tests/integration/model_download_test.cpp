// The model download against two local HTTP servers standing in for the hub and its mirror.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <mutex>
#include <random>
#include <sstream>
#include <thread>

#include <fmt/format.h>

#include "support/dispatch.h"
#include "support/http_server.h"
#include "support/temp_home.h"
#include "vector_index/model_download.h"
#include "vector_index/model_files.h"

namespace {

namespace fs = std::filesystem;
using testsupport::HttpRequest;
using testsupport::HttpResponse;
using testsupport::HttpServer;
using namespace vector_index;

const std::string& model_bytes() {
  // Built once and then shared, because the data is large. The fixed seed gives the same bytes on
  // each run, and random content means that a piece written at the wrong offset shows up in a
  // comparison, which a repeated byte would hide.
  static const std::string bytes = [] {
    std::mt19937 rng(7);
    // Just above the floor, so a complete model passes the size check.
    std::string s(kModelSizeFloor + 4321, '\0');
    for (char& c : s) c = static_cast<char>(rng() & 0xff);
    return s;
  }();
  return bytes;
}

const std::string& tokenizer_bytes() {
  static const std::string bytes = [] {
    // This is a real tokenizer file, because the download accepts tokenizer.json only after it has
    // loaded; made-up bytes would be refused.
    std::ifstream in(fs::path(SORVANTA_TEST_MODELS_DIR) / "tokenizer.json", std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }();
  return bytes;
}

std::string read_all(const fs::path& path) {
  // A file that cannot be opened gives an empty string, so a missing file fails a comparison with
  // the expected contents instead of raising an error here.
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// One source: serves both files with Range support unless `override_` answers first.
class Source {
 public:
  using Override = std::function<std::optional<HttpResponse>(const HttpRequest&)>;
  explicit Source(Override o = nullptr) : override_(std::move(o)) {}

  std::string base(const std::string& host) const { return server_.base_url(host); }
  // Keeps GET requests only, so the counts in the tests cover file transfers and leave out the
  // reachability probes.
  std::vector<HttpRequest> gets() {
    std::vector<HttpRequest> out;
    for (auto& r : server_.requests()) {
      if (r.method == "GET") out.push_back(r);
    }
    return out;
  }

 private:
  HttpResponse respond(const HttpRequest& r) {
    // An override that returns nullopt passes the request on to the normal answers below, so a
    // test has to describe just the requests it wants to disturb.
    if (override_) {
      if (auto answer = override_(r)) return *answer;
    }
    if (r.path == kModelUrlPath) return testsupport::serve_bytes(model_bytes(), r);
    if (r.path == kTokenizerUrlPath) return testsupport::serve_bytes(tokenizer_bytes(), r);
    return testsupport::reply(404, "Not Found", "missing");
  }

  Override override_;
  // Declared after override_, so the server stops before the function that its handler calls is
  // destroyed.
  HttpServer server_{[this](const HttpRequest& r) { return respond(r); }};
};

HttpResponse unavailable() { return testsupport::reply(503, "Service Unavailable", "down"); }

struct Event {
  std::string source;
  std::uint64_t downloaded, total;
  bool is_tokenizer;
};

struct Recorder {
  std::mutex mutex;
  std::vector<Event> events;
  DownloadProgress callback() {
    // The callback points back at this Recorder, which must therefore outlive the download. The
    // lock covers writing; the tests read events without it, once the download has returned.
    return [this](const std::string& s, std::uint64_t d, std::uint64_t t, bool tok) {
      std::lock_guard lock(mutex);
      events.push_back({s, d, t, tok});
    };
  }
};

// The hub on 127.0.0.1, the mirror on localhost: their labels differ.
DownloadSettings settings_for(const fs::path& dir, const std::string& hub, const std::string& mirror,
                              std::optional<std::string> language = "en-US") {
  DownloadSettings s;
  s.sources = {hub, mirror};
  s.model_dir = dir;
  s.language = std::move(language);
  s.retry_scale = 0;
  return s;
}

class ModelDownload : public ::testing::Test {
 protected:
  testsupport::TempDir dir_;
  fs::path model() const { return dir_.path() / "model.onnx"; }
  fs::path tokenizer() const { return dir_.path() / "tokenizer.json"; }
  fs::path model_partial() const { return dir_.path() / "model.onnx.partial"; }

  void expect_both_files() {
    EXPECT_EQ(read_all(model()), model_bytes());
    EXPECT_EQ(read_all(tokenizer()), tokenizer_bytes());
    // The partial files must be gone too: a finished download leaves nothing under the temporary
    // names.
    EXPECT_FALSE(fs::exists(model_partial()));
    EXPECT_FALSE(fs::exists(dir_.path() / "tokenizer.json.partial"));
  }
};

TEST_F(ModelDownload, BothSourcesUpFetchesFromTheHubWithProgressInOrderThenIsIdempotent) {
  Source hub, mirror;
  Recorder rec;
  const auto s = settings_for(dir_.path(), hub.base("127.0.0.1"), mirror.base("localhost"));
  auto result = download_model(rec.callback(), s, platform::host_file_system());
  ASSERT_TRUE(result) << result.error();
  EXPECT_EQ(result.value(), "Model download complete");
  expect_both_files();
  EXPECT_EQ(hub.gets().size(), 2u);
  EXPECT_TRUE(mirror.gets().empty());

  // Four is the least that can occur: a zero and a final event for each of the two files.
  ASSERT_GE(rec.events.size(), 4u);
  const Event& first = rec.events.front();
  EXPECT_EQ(first.source, "127.0.0.1");
  EXPECT_EQ(first.downloaded, 0u);
  EXPECT_EQ(first.total, 0u);
  EXPECT_FALSE(first.is_tokenizer);
  // The model's events, then the tokenizer's, each counting up to its size.
  std::size_t switch_at = 0;
  for (std::size_t i = 1; i < rec.events.size(); ++i) {
    const Event &prev = rec.events[i - 1], &cur = rec.events[i];
    // The count drops from the model's full size back to 0 here, so this pair is checked on its
    // own and skips the rule below that progress does not go backwards.
    if (cur.is_tokenizer && !prev.is_tokenizer) {
      switch_at = i;
      EXPECT_EQ(prev.downloaded, model_bytes().size());
      EXPECT_EQ(cur.downloaded, 0u);
      continue;
    }
    EXPECT_EQ(cur.is_tokenizer, prev.is_tokenizer);
    EXPECT_GE(cur.downloaded, prev.downloaded);
  }
  // The loop starts at 1, so a switch_at still at 0 means that no tokenizer event followed a model
  // event.
  ASSERT_GT(switch_at, 0u);
  // The first event of a file comes before its size is known; the next one must carry the total.
  EXPECT_EQ(rec.events[switch_at + 1].total, tokenizer_bytes().size());
  EXPECT_EQ(rec.events.back().downloaded, tokenizer_bytes().size());
  EXPECT_TRUE(rec.events.back().is_tokenizer);

  Recorder again;
  auto second = download_model(again.callback(), s, platform::host_file_system());
  ASSERT_TRUE(second);
  EXPECT_EQ(second.value(), "Model download complete");
  // With both files in place the second run reports success without any progress, and the GET
  // count below stays at 2.
  EXPECT_TRUE(again.events.empty());
  EXPECT_EQ(hub.gets().size(), 2u);
}

TEST_F(ModelDownload, FirstSourceFollowsReachabilityThenLanguage) {
  struct Case {
    const char* name;
    bool hub_up, mirror_up;
    const char* language;
    bool expect_mirror;
  };
  // Language matters only when both sources answer. In the last case the user is Chinese, yet the
  // hub is used because the mirror is down.
  const Case cases[] = {
      {"both up, Chinese", true, true, "zh-CN", true},
      {"both up, English", true, true, "en-US", false},
      {"only the mirror answers, English", false, true, "en-US", true},
      {"only the hub answers, Chinese", true, false, "zh-TW", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::TempDir dir;
    // A source that is down answers 503 to the probe and to every download.
    Source hub(c.hub_up ? Source::Override() : [](const HttpRequest&) { return std::optional(unavailable()); });
    Source mirror(c.mirror_up ? Source::Override() : [](const HttpRequest&) { return std::optional(unavailable()); });
    Recorder rec;
    auto result = download_model(rec.callback(),
                                 settings_for(dir.path(), hub.base("127.0.0.1"), mirror.base("localhost"), c.language),
                                 platform::host_file_system());
    ASSERT_TRUE(result) << result.error();
    // The chosen source serves both the model and the tokenizer, so the counts are 2 and 0 and not
    // split between the two.
    EXPECT_EQ(mirror.gets().size(), c.expect_mirror ? 2u : 0u);
    EXPECT_EQ(hub.gets().size(), c.expect_mirror ? 0u : 2u);
    ASSERT_FALSE(rec.events.empty());
    EXPECT_EQ(rec.events.front().source, c.expect_mirror ? "localhost" : "127.0.0.1");
  }
}

TEST_F(ModelDownload, AClosedHubFallsBackToTheMirror) {
  Source mirror;
  Recorder rec;
  auto result = download_model(rec.callback(),
                               settings_for(dir_.path(), testsupport::closed_base_url(), mirror.base("localhost")),
                               platform::host_file_system());
  ASSERT_TRUE(result) << result.error();
  expect_both_files();
  EXPECT_EQ(mirror.gets().size(), 2u);
}

TEST_F(ModelDownload, AnInterruptedTransferResumesWithRange) {
  // 3 << 20 is 3,145,728 bytes, so the second request must carry "bytes=3145728-".
  constexpr std::size_t kCut = 3 << 20;
  int model_gets = 0;
  Source hub([&](const HttpRequest& r) -> std::optional<HttpResponse> {
    // The order of the tests matters: model_gets goes up only for a GET of the model, so probes
    // and the tokenizer do not use up the one cut. The first such GET sees 0 and is cut short, the
    // second sees 1 and gets a normal answer.
    if (r.method != "GET" || r.path != kModelUrlPath || model_gets++ > 0) return std::nullopt;
    auto response = testsupport::serve_bytes(model_bytes(), r);
    response.cut_after = kCut;
    return response;
  });
  Source mirror;
  Recorder rec;
  auto result = download_model(rec.callback(),
                               settings_for(dir_.path(), hub.base("127.0.0.1"), mirror.base("localhost")),
                               platform::host_file_system());
  ASSERT_TRUE(result) << result.error();
  expect_both_files();
  const auto gets = hub.gets();
  // The cut model, the rest of the model, and the tokenizer.
  ASSERT_EQ(gets.size(), 3u);
  EXPECT_FALSE(gets[0].range.has_value());
  EXPECT_EQ(gets[1].range, "bytes=" + std::to_string(kCut) + "-");
  // A broken transfer is retried at the same source before the other one is tried.
  EXPECT_TRUE(mirror.gets().empty());
}

TEST_F(ModelDownload, AnExistingPartialFileIsResumedOrRestarted) {
  struct Case {
    const char* name;
    std::size_t partial_size;
    bool server_ignores_range;
    std::optional<std::string> second_range;  // a restart from zero asks without Range
  };
  // Ten bytes past the end, so the requested range starts where the model has nothing and the
  // server answers 416.
  const std::size_t too_long = model_bytes().size() + 10;
  const Case cases[] = {
      {"206 appends", 5000, false, std::nullopt},
      {"200 starts over", 5000, true, std::nullopt},
      {"416 starts over once", too_long, false, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::TempDir dir;
    // The partial file holds the model's own first bytes, or junk when longer than the model.
    std::string partial = c.partial_size <= model_bytes().size() ? model_bytes().substr(0, c.partial_size)
                                                                 : std::string(c.partial_size, 'x');
    testsupport::write_file(dir.path() / "model.onnx.partial", partial);
    Source hub([&](const HttpRequest& r) -> std::optional<HttpResponse> {
      if (c.server_ignores_range && r.method == "GET" && r.path == kModelUrlPath) {
        // The full body comes back despite the Range header. The client has to drop its 5000 bytes
        // first, or the file would begin with them twice.
        return testsupport::reply(200, "OK", model_bytes());
      }
      return std::nullopt;
    });
    Source mirror;
    Recorder rec;
    auto result = download_model(rec.callback(),
                                 settings_for(dir.path(), hub.base("127.0.0.1"), mirror.base("localhost")),
                                 platform::host_file_system());
    ASSERT_TRUE(result) << result.error();
    EXPECT_EQ(read_all(dir.path() / "model.onnx"), model_bytes());
    const auto gets = hub.gets();
    ASSERT_GE(gets.size(), 2u);
    // The first request continues from the partial file's size whatever the file holds, even when
    // it is junk longer than the model.
    EXPECT_EQ(gets[0].range, "bytes=" + std::to_string(c.partial_size) + "-");
    if (c.partial_size == 5000 && !c.server_ignores_range) {
      ASSERT_GE(rec.events.size(), 2u);
      // Progress counts the bytes already on disk, so it starts above 5000. The total is likewise
      // the whole file, not the shorter length that a 206 answer carries.
      EXPECT_GT(rec.events[1].downloaded, 5000u);
      EXPECT_EQ(rec.events[1].total, model_bytes().size());
      EXPECT_EQ(gets.size(), 2u);
    }
    if (c.partial_size == too_long) {
      // The refused range, the model from zero, and the tokenizer.
      ASSERT_EQ(gets.size(), 3u);
      EXPECT_FALSE(gets[1].range.has_value());
    }
  }
}

TEST_F(ModelDownload, AServerThatAlwaysRefusesTheRangeFailsOnceAndLeavesNoWedgedPartialFile) {
  auto refuse = [](const HttpRequest& r) -> std::optional<HttpResponse> {
    if (r.method == "GET" && r.path == kModelUrlPath) return testsupport::reply(416, "Range Not Satisfiable", "");
    return std::nullopt;
  };
  // The leftover bytes make the first request to the hub carry a Range header, which starts the
  // refusals.
  testsupport::write_file(model_partial(), std::string(5000, 'x'));
  Source hub(refuse), mirror(refuse);
  Recorder rec;
  auto result = download_model(rec.callback(),
                               settings_for(dir_.path(), hub.base("127.0.0.1"), mirror.base("localhost")),
                               platform::host_file_system());
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), "Model download failed: Download failed: HTTP 416 Range Not Satisfiable");
  // A partial file left behind would make the next download ask for the same refused range again,
  // so it has to go even though the download failed.
  EXPECT_FALSE(fs::exists(model_partial()));
  EXPECT_EQ(hub.gets().size(), 2u);     // with Range, then once from zero
  EXPECT_EQ(mirror.gets().size(), 1u);  // from zero
}

TEST_F(ModelDownload, AnErrorPageFailsTheFloorAndTheOtherSourceStartsFromZero) {
  Source hub([](const HttpRequest& r) -> std::optional<HttpResponse> {
    if (r.method != "GET") return std::nullopt;
    HttpResponse page = testsupport::reply(200, "OK", "<html>rate limited</html>");
    page.headers.emplace_back("Content-Type", "text/html");
    // Without a length the client cannot tell from the headers that the body is too short, and the
    // status is 200. Just the size floor is left to reject the page.
    page.content_length = false;
    return page;
  });
  Source mirror;
  Recorder rec;
  auto result = download_model(rec.callback(),
                               settings_for(dir_.path(), hub.base("127.0.0.1"), mirror.base("localhost")),
                               platform::host_file_system());
  ASSERT_TRUE(result) << result.error();
  expect_both_files();
  const auto mirror_gets = mirror.gets();
  ASSERT_EQ(mirror_gets.size(), 2u);
  // No Range header means that the hub's page was not kept as a partial file. Otherwise the
  // mirror's bytes would be appended to it.
  EXPECT_FALSE(mirror_gets[0].range.has_value());
}

TEST_F(ModelDownload, ThreeIncompleteAttemptsThenA404FailsAndKeepsThePartialFile) {
  Source hub([](const HttpRequest& r) -> std::optional<HttpResponse> {
    if (r.method != "GET" || r.path != kModelUrlPath) return std::nullopt;
    auto response = testsupport::serve_bytes(model_bytes(), r);
    // Each answer stops after 1000 bytes of its own, so the three attempts start at 0, 1000 and
    // 2000 and leave 3000 bytes on disk.
    response.cut_after = 1000;
    return response;
  });
  Source mirror([](const HttpRequest& r) -> std::optional<HttpResponse> {
    if (r.method != "GET") return std::nullopt;
    return testsupport::reply(404, "Not Found", "no");
  });
  Recorder rec;
  auto result = download_model(rec.callback(),
                               settings_for(dir_.path(), hub.base("127.0.0.1"), mirror.base("localhost")),
                               platform::host_file_system());
  ASSERT_FALSE(result);
  // The error is that of the last source tried, the mirror's 404, and not the hub's broken
  // transfers.
  EXPECT_EQ(result.error(), "Model download failed: Download failed: HTTP 404 Not Found");
  EXPECT_EQ(hub.gets().size(), 3u);
  EXPECT_EQ(hub.gets()[2].range, "bytes=2000-");
  // A 404 says nothing against the bytes already received, so they stay and a later download can
  // go on from them. This differs from the 416 case, where the partial file is deleted.
  EXPECT_EQ(fs::file_size(model_partial()), 3000u);
  EXPECT_FALSE(fs::exists(model()));
}

// The downloaded tokenizer with its normalizer replaced by Sequences nested 200,000 deep.
std::string deeply_nested_tokenizer() {
  auto spec = nlohmann::json::parse(tokenizer_bytes());
  // A marker is swapped for the nested text after dumping, so the JSON library does not have to
  // hold or write a value this deep.
  spec["normalizer"] = "@@DEEP@@";
  std::string text = spec.dump();
  std::string deep;
  // A Sequence opens both an object and an array, so the text is about 400,000 JSON levels deep.
  // The loop below closes them in the same number.
  for (int i = 0; i < 200'000; ++i) deep += R"({"type":"Sequence","normalizers":[)";
  deep += R"({"type":"Lowercase"})";
  for (int i = 0; i < 200'000; ++i) deep += "]}";
  // Ten characters are replaced: the eight of the marker and its two quotes, so that an object
  // stands where the string was.
  text.replace(text.find("\"@@DEEP@@\""), 10, deep);
  return text;
}

TEST_F(ModelDownload, ATokenizerThatDoesNotLoadIsDeletedAndReplacesNothing) {
  struct Case {
    const char* name;
    std::string body;
    const char* cause;
  };
  // The first body is longer than the tokenizer's size floor, so it is the loading that rejects it
  // and not the size check.
  const Case cases[] = {
      {"not JSON", std::string(kTokenizerSizeFloor + 10, '{'), "tokenizer.json is not valid JSON"},
      {"a Sequence nested 200,000 deep", deeply_nested_tokenizer(),
       "tokenizer.json nests JSON more than 64 levels deep"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::TempDir dir;
    auto broken = [&](const HttpRequest& r) -> std::optional<HttpResponse> {
      if (r.method == "GET" && r.path == kTokenizerUrlPath) return testsupport::reply(200, "OK", c.body);
      return std::nullopt;
    };
    // An older tokenizer is in place so that the test can show it survives: the new file may take
    // its name only after it has loaded.
    testsupport::write_file(dir.path() / "tokenizer.json", "old");
    // Both sources send the broken file, since a good copy from the mirror would let the download
    // succeed.
    Source hub(broken), mirror(broken);
    Recorder rec;
    auto result = download_model(rec.callback(),
                                 settings_for(dir.path(), hub.base("127.0.0.1"), mirror.base("localhost")),
                                 platform::host_file_system());
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().rfind("Model download failed: Downloaded tokenizer.json does not load: ", 0), 0u)
        << result.error();
    EXPECT_NE(result.error().find(c.cause), std::string::npos) << result.error();
    EXPECT_EQ(read_all(dir.path() / "tokenizer.json"), "old");
    EXPECT_EQ(read_all(dir.path() / "model.onnx"), model_bytes());  // the model stays in place
    EXPECT_FALSE(fs::exists(dir.path() / "tokenizer.json.partial"));
  }
}

// Servers that would fill the disk or hold the download: each URL gives up with a message, a
// refused body leaves no partial file, and the other source still serves the file.
TEST_F(ModelDownload, HostileServersAreRefusedOrTreatedAsStalled) {
  // One mebibyte above the real size: the true model fits, and an endless body is cut off soon
  // after it.
  const std::uint64_t ceiling = model_bytes().size() + (1 << 20);
  struct Case {
    const char* name;
    std::function<HttpResponse()> response;
    std::string error;
    // How many GETs the one URL receives. A refused body is not tried again, while a stalled
    // transfer is tried three times and keeps its partial file.
    int attempts;
    bool partial_left;
  };
  const Case cases[] = {
      {"announces five gibibytes",
       [] {
         HttpResponse r = testsupport::reply(200, "OK", "tiny");
         // The extra is added to the real body of four bytes, so the announced length is
         // 5,368,709,120 + 4 = 5,368,709,124. The refusal must come from the header alone, as that
         // much is not sent.
         r.announce_extra = 5ULL << 30;
         return r;
       },
       fmt::format("Download refused: the server announces {} bytes, more than the {} a model.onnx may have",
                   (5ULL << 30) + 4, ceiling),
       1, false},
      {"sends without end and without a length",
       [] {
         HttpResponse r = testsupport::reply(200, "OK", model_bytes());
         r.content_length = false;
         // With no length announced, the limit can be applied only by counting the bytes as they
         // arrive.
         r.endless = true;
         return r;
       },
       fmt::format("Download refused: more than {} bytes received for model.onnx", ceiling), 1, false},
      {"drips a byte at a time",
       [] {
         HttpResponse r = testsupport::reply(200, "OK", model_bytes());
         // One byte every 100 ms is about 10 bytes per second, far under the limit of 1024, yet
         // the connection never falls silent. A check for idle time alone would not catch it.
         r.drip = std::chrono::milliseconds(100);
         return r;
       },
       "Data transfer stalled (under 1024 bytes/s for 1s)", 3, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::TempDir dir;
    auto hostile = [&](const HttpRequest& r) -> std::optional<HttpResponse> {
      if (r.method == "GET" && r.path == kModelUrlPath) return c.response();
      return std::nullopt;
    };
    Source hub(hostile), mirror;
    auto settings = settings_for(dir.path(), hub.base("127.0.0.1"), mirror.base("localhost"));
    settings.model_ceiling = ceiling;
    // A window of one second keeps the three stalled attempts short, and it is the "1s" in the
    // expected message.
    settings.limits.low_speed_window = std::chrono::seconds(1);
    auto client = net::HttpClient::create(settings.connect_timeout, settings.request_timeout);
    ASSERT_TRUE(client);
    const auto target = dir.path() / "model.onnx";
    Recorder rec;
    // Called directly for a single URL, because download_model would move on to the mirror and
    // hide this error and the number of attempts.
    auto once = download_file_once(client.value(), settings.sources.hub_url(kModelUrlPath), target, true,
                                   rec.callback(), settings, platform::host_file_system());
    ASSERT_FALSE(once);
    EXPECT_EQ(once.error(), c.error);
    EXPECT_EQ(hub.gets().size(), static_cast<std::size_t>(c.attempts));
    EXPECT_EQ(fs::exists(dir.path() / "model.onnx.partial"), c.partial_left);
    EXPECT_FALSE(fs::exists(target));

    // The hub misbehaves again here, so the model must come from the mirror. Any partial file left
    // by the dripping case must not spoil the result.
    auto whole = download_model(rec.callback(), settings, platform::host_file_system());
    ASSERT_TRUE(whole) << whole.error();
    EXPECT_EQ(read_all(target), model_bytes());
  }
}

TEST_F(ModelDownload, TwoDownloadsAtOnceBothEndWithIntactFiles) {
  Source hub, mirror;
  // Both threads use the same settings, and with them the same folder and partial file names, so
  // transfers running side by side would write into each other's file.
  const auto s = settings_for(dir_.path(), hub.base("127.0.0.1"), mirror.base("localhost"));
  Recorder a, b;
  error::Result<std::string, std::string> ra = std::string(), rb = std::string();
  std::thread other([&] { rb = download_model(b.callback(), s, platform::host_file_system()); });
  ra = download_model(a.callback(), s, platform::host_file_system());
  // rb is written by the other thread, so it may be read only after the join.
  other.join();
  ASSERT_TRUE(ra) << ra.error();
  ASSERT_TRUE(rb) << rb.error();
  expect_both_files();
  EXPECT_EQ(hub.gets().size(), 2u);  // the second found both files in place
}

TEST(ModelDownloadCommand, EmitsProgressEventsWithSortedKeysAndAnswersComplete) {
  Source hub, mirror;
  // The variables are set before the services are built and the command runs, so the sources and
  // language are in place whenever they are read.
  setenv("SORVANTA_MODEL_HUB", hub.base("127.0.0.1").c_str(), 1);
  setenv("SORVANTA_MODEL_MIRROR", mirror.base("localhost").c_str(), 1);
  setenv("LANGUAGE", "en_US", 1);
  testsupport::TestServices t;
  auto answer = testsupport::call(t.services, "download_embedding_model", common::Json::object());
  ASSERT_TRUE(answer) << answer.error();
  // The answer's text is JSON, so the message carries its own quotes.
  EXPECT_EQ(answer.value().text, "\"Model download complete\"");
  EXPECT_EQ(fs::file_size(get_model_dir() / "model.onnx"), model_bytes().size());

  const auto events = t.handle->events_copy();
  // Events come only from a real transfer. If the test home already held both files, the command
  // would succeed without any and this would fail.
  ASSERT_FALSE(events.empty());
  for (const auto& [name, payload] : events) ASSERT_EQ(name, "model-download-progress");
  // While the total is still 0 the percentage is reported as 0, with no division by the unknown
  // size.
  EXPECT_EQ(common::dump_json(events.front().second),
            R"({"downloaded":0,"is_tokenizer":false,"pct":0,"source":"127.0.0.1","total":0})");
  // {0} appears twice because the last event has the downloaded count equal to the total, hence
  // 100 percent. The doubled braces are fmt's way of writing a literal brace.
  EXPECT_EQ(common::dump_json(events.back().second),
            fmt::format(R"({{"downloaded":{0},"is_tokenizer":true,"pct":100,"source":"127.0.0.1","total":{0}}})",
                        tokenizer_bytes().size()));
}

TEST(ModelDownloadCommand, FailsWhenTheModelFolderCannotBeMade) {
  testsupport::TempDir dir;
  // A regular file stands where the parent folder would have to be, so creating "file/models"
  // fails whatever rights the user running the test has.
  testsupport::write_file(dir.path() / "file", "x");
  Recorder rec;
  auto result = download_model(rec.callback(),
                               settings_for(dir.path() / "file" / "models", "http://127.0.0.1:1", "http://localhost:1"),
                               platform::host_file_system());
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().rfind("Model download failed: ", 0), 0u);
  // The failure comes before the first progress event, which normally opens a transfer with both
  // counts at 0.
  EXPECT_TRUE(rec.events.empty());
}

}  // namespace
