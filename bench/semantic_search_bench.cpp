// Search by meaning through the host: `semantic_search` requests sent to a running
// `sorvanta-headless` (a temporary HOME with the model installed and one indexed folder), timed
// from the request line written to its answer line read, per query class (search_corpus.h).
// The folder holds text files of prose in six languages (PASSAGES / 5 files of five passages of
// 300-500 characters each), indexed by the host itself: `build_vector_index` on a host whose
// installed model is the small test model (model.onnx, one vector per token; the real model's
// shape embeds about 50 chunks a second here, six hours for a million), so the tables are the
// product's own, cut into chunks by its chunker. Searches run on a host with the full-shape
// model when it is made, so the query embedding costs what the real model's does; its vectors
// do not meet the small model's, so hits come from the full-text side. The folder and its
// index are made once into a cached folder (CACHE/PASSAGES, default /tmp/sorvanta-search-bench)
// and reused. Prints p50 and p95 per class, the first search (which loads the vectors) apart,
// a digest of each class's answers (equal digests: equal answers) and the load.
//
// Usage: semantic_search_bench HEADLESS MODELS_DIR PASSAGES [ROUNDS] [CACHE] [INDEXER]
//   INDEXER is the host that builds a missing index (default HEADLESS); ROUNDS 0 only builds it.
//   MODELS_DIR holds tokenizer.json and model.onnx, and full-shape/model.onnx when made (used
//   for the searches when present). Not a test: nothing here asserts a time.
#include <fcntl.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "bench_support.h"
#include "common/json.h"
#include "search_corpus.h"
#include "vector_index/model_files.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kQueriesPerClass = 20;

// The files of `passages` passages below `root`.
void write_files(const fs::path& root, std::size_t passages) {
  const std::size_t files = (passages + bench::kPassagesPerFile - 1) / bench::kPassagesPerFile;
  for (std::size_t file = 0; file < files; ++file) {
    const fs::path path = bench::file_path_of(root.string(), file);
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    if (!(out << bench::file_text_of(file))) {
      std::fprintf(stderr, "cannot write %s\n", path.c_str());
      std::exit(1);
    }
    if ((file + 1) % 20000 == 0) std::fprintf(stderr, "\r  %zu / %zu files", file + 1, files);
  }
  std::fprintf(stderr, "\n");
}

std::int64_t stored_chunks(const fs::path& db_path) {
  sqlite3* db = nullptr;
  std::int64_t n = -1;
  if (sqlite3_open_v2(db_path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM file_chunks", -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW)
      n = sqlite3_column_int64(stmt, 0);
    sqlite3_finalize(stmt);
  }
  sqlite3_close(db);
  return n;
}

void copy_padded(const fs::path& from, const fs::path& to, std::size_t floor, char pad) {
  std::ifstream in(from, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.size() < floor) bytes += std::string(floor - bytes.size(), pad);
  std::ofstream(to, std::ios::binary) << bytes;
}

// A HOME with `model` installed as the downloaded model and, when given, `root` registered as
// the indexed folder.
void prepare_home(const fs::path& home, const fs::path& models, const fs::path& model,
                  const std::optional<fs::path>& root) {
  const fs::path model_dir = home / ".sorvanta" / "models" / "multilingual-e5-small";
  fs::create_directories(model_dir);
  std::error_code ec;
  fs::create_hard_link(model, model_dir / vector_index::kModelFileName, ec);
  if (ec) fs::copy_file(model, model_dir / vector_index::kModelFileName);
  if (fs::file_size(model) < vector_index::kModelSizeFloor) {
    std::fprintf(stderr, "%s is under the download floor\n", model.c_str());
    std::exit(1);
  }
  copy_padded(models / "tokenizer.json", model_dir / vector_index::kTokenizerFileName,
              vector_index::kTokenizerSizeFloor, ' ');
  if (root)
    std::ofstream(home / ".sorvanta" / "index_roots.json") << common::dump_json(common::Json::array({root->string()}));
  std::fprintf(stderr, "model: %s\n", model.c_str());
}

// The host as a child with its standard input and output on pipes.
class Host {
 public:
  Host(const std::string& binary, const fs::path& home) {
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, in[1]);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<std::string> env_text{"HOME=" + home.string()};
    for (char** e = environ; *e; ++e)
      if (std::string_view(*e).rfind("HOME=", 0) != 0 && std::string_view(*e).rfind("DISPLAY=", 0) != 0)
        env_text.emplace_back(*e);
    std::vector<char*> env;
    for (auto& e : env_text) env.push_back(e.data());
    env.push_back(nullptr);
    char* argv[] = {const_cast<char*>(binary.c_str()), nullptr};
    if (posix_spawn(&pid_, binary.c_str(), &actions, nullptr, argv, env.data()) != 0)
      throw std::runtime_error("the host did not start");
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    close(out[1]);
    to_ = in[1];
    from_ = out[0];
  }
  ~Host() {
    close(to_);
    int status = 0;
    waitpid(pid_, &status, 0);
    close(from_);
  }

  // Reads lines until one for which `done` is true.
  template <class Done>
  void wait_for(Done done) {
    while (!done(read_line())) {
    }
  }

  // Sends one request and returns its answer line and the time it took.
  std::pair<std::string, double> ask(const std::string& cmd, const common::Json& args) {
    const int id = ++last_id_;
    const std::string line = common::dump_json(common::Json{{"id", id}, {"cmd", cmd}, {"args", args}}) + "\n";
    const auto start = Clock::now();
    if (write(to_, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
      throw std::runtime_error("write failed");
    const std::string head = fmt::format("{{\"id\":{},", id);
    for (;;) {
      std::string answer = read_line();
      if (answer.rfind(head, 0) == 0)
        return {answer, std::chrono::duration<double, std::milli>(Clock::now() - start).count()};
    }
  }

 private:
  std::string read_line() {
    for (;;) {
      const auto end = buffer_.find('\n');
      if (end != std::string::npos) {
        std::string line = buffer_.substr(0, end);
        buffer_.erase(0, end + 1);
        return line;
      }
      char chunk[65536];
      const ssize_t n = read(from_, chunk, sizeof chunk);
      if (n <= 0) throw std::runtime_error("the host ended");
      buffer_.append(chunk, static_cast<std::size_t>(n));
    }
  }
  pid_t pid_ = 0;
  int to_ = -1, from_ = -1;
  int last_id_ = 0;
  std::string buffer_;
};

// The last batch of a build: the `index-progress` event of phase "fulltext" with every file
// processed. Other progress is shown now and then.
bool build_ended(const std::string& line) {
  if (line.rfind(R"({"event":"index-progress")", 0) != 0) return false;
  const auto event = common::parse_json(line, common::DuplicateKeys::Keep);
  if (!event || !event.value().is_object() || !event.value().contains("payload")) return false;
  const auto& payload = event.value().at("payload");
  const auto phase = payload.value("phase", std::string());
  const auto processed = payload.value("processed", std::uint64_t{0});
  const auto total = payload.value("total", std::uint64_t{0});
  static std::size_t events = 0;
  if (++events % 100 == 0)
    std::fprintf(stderr, "\r  %s %llu / %llu files, %llu chunks", phase.c_str(), (unsigned long long)processed,
                 (unsigned long long)total, (unsigned long long)payload.value("chunk_count", std::uint64_t{0}));
  return phase == "fulltext" && processed == total && total > 0;
}

// Waits until the build's log in `root` reports the index complete (it is written after the
// last batch's event).
void wait_for_complete_log(const fs::path& root) {
  for (;;) {
    std::ifstream in(root / ".sorvanta_index.log");
    const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (log.find("Index complete") != std::string::npos) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
}

// The cached folder of `passages` passages with its index built by `headless`, made when missing.
fs::path cached_index(const fs::path& cache, const fs::path& models, const std::string& headless,
                      std::size_t passages) {
  const fs::path root = cache / std::to_string(passages);
  if (fs::exists(root / ".complete")) return root;
  fs::remove_all(root);
  fs::create_directories(root);
  std::fprintf(stderr, "writing the files of %zu passages into %s\n", passages, root.c_str());
  const double write_s = bench::seconds([&] { write_files(root, passages); });
  bench::TempFolder home("sorvanta-index-home");
  prepare_home(home.path, models, models / "model.onnx", std::nullopt);
  double build_s = 0;
  {
    Host host(headless, home.path);
    const auto [answer, ms] = host.ask("build_vector_index", {{"root", root.string()}});
    if (answer.find("started") == std::string::npos) {
      std::fprintf(stderr, "build failed: %s\n", answer.c_str());
      std::exit(1);
    }
    build_s = bench::seconds([&] {
      host.wait_for(build_ended);
      wait_for_complete_log(root);
    });
  }
  const auto chunks = stored_chunks(root / ".sorvanta_vectors.db");
  std::fprintf(stderr, "\nfiles written in %.0f s, indexed by the host in %.0f s: %lld chunks\n", write_s, build_s,
               static_cast<long long>(chunks));
  std::ofstream(root / ".complete") << "files " << write_s << " s, build " << build_s << " s, " << chunks
                                    << " chunks\n";
  return root;
}

double percentile(std::vector<double> ms, double p) {
  std::sort(ms.begin(), ms.end());
  return ms[std::min(ms.size() - 1, static_cast<std::size_t>(p * static_cast<double>(ms.size() - 1) + 0.5))];
}

std::string load_average() {
  std::ifstream in("/proc/loadavg");
  std::string a, b, c;
  in >> a >> b >> c;
  return a + " " + b + " " + c;
}

std::uint64_t fnv(std::uint64_t h, std::string_view text) {
  for (const char c : text) h = (h ^ static_cast<unsigned char>(c)) * 0x100000001b3ULL;
  return h;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s HEADLESS MODELS_DIR PASSAGES [ROUNDS] [CACHE] [INDEXER]\n", argv[0]);
    return 2;
  }
  const std::string headless = argv[1];
  const fs::path models = argv[2];
  const std::size_t rows = std::stoul(argv[3]);
  const std::size_t rounds = argc > 4 ? std::stoul(argv[4]) : 3;
  const fs::path cache = argc > 5 ? fs::path(argv[5]) : fs::path("/tmp/sorvanta-search-bench");
  const std::string indexer = argc > 6 ? argv[6] : headless;

  const fs::path root = cached_index(cache, models, indexer, rows);
  if (rounds == 0) return 0;  // the index only
  bench::TempFolder home("sorvanta-search-home");
  const fs::path full = models / "full-shape" / "model.onnx";
  prepare_home(home.path, models, fs::exists(full) ? full : models / "model.onnx", root);
  const auto classes = bench::query_classes(rows, kQueriesPerClass);

  const std::string load_before = load_average();
  Host host(headless, home.path);
  const auto [first, first_ms] = host.ask("semantic_search", {{"query", "warm up"}});
  if (first.find("\"ok\"") == std::string::npos) {
    std::fprintf(stderr, "search failed: %s\n", first.c_str());
    return 1;
  }
  std::map<std::string, std::vector<double>> ms;
  std::map<std::string, std::uint64_t> digest;
  std::map<std::string, std::size_t> entries;
  for (std::size_t round = 0; round < rounds; ++round) {
    for (std::size_t q = 0; q < kQueriesPerClass; ++q) {
      for (const auto& c : classes) {
        const auto [answer, t] = host.ask("semantic_search", {{"query", c.queries[q]}});
        ms[c.name].push_back(t);
        if (round > 0) continue;
        digest.try_emplace(c.name, 0xcbf29ce484222325ULL);
        digest[c.name] = fnv(digest[c.name], answer.substr(answer.find(',')));
        if (answer.find("\"ok\":[") != std::string::npos)
          entries[c.name] += static_cast<std::size_t>(std::count(answer.begin(), answer.end(), '{') - 1);
      }
    }
  }
  std::printf(
      "semantic_search through %s, %lld chunks (%zu passages in %zu files), %zu queries x %zu rounds per class\n",
      headless.c_str(), static_cast<long long>(stored_chunks(root / ".sorvanta_vectors.db")), rows,
      (rows + bench::kPassagesPerFile - 1) / bench::kPassagesPerFile, kQueriesPerClass, rounds);
  std::printf("  first search (loads the vectors) %8.1f ms\n", first_ms);
  for (const auto& c : classes)
    std::printf("  %-6s p50 %8.1f ms   p95 %8.1f ms   entries/query %5.1f   answers %016llx   e.g. \"%s\"\n",
                c.name.c_str(), percentile(ms[c.name], 0.5), percentile(ms[c.name], 0.95),
                double(entries[c.name]) / kQueriesPerClass, static_cast<unsigned long long>(digest[c.name]),
                c.queries[0].c_str());
  std::printf("  load average before %s, after %s; %u cores\n", load_before.c_str(), load_average().c_str(),
              std::thread::hardware_concurrency());
  return 0;
}
