// Search by meaning through the host: `semantic_search` requests sent to a running
// `sorvanta-headless` (a temporary HOME with the model installed and one indexed folder), timed
// from the request line written to its answer line read, per query class (search_corpus.h).
// The index holds CHUNKS rows of 300-500 characters of prose in six languages, five chunks per
// file, with random int8 unit vectors (so no vector hit passes the similarity floor and every
// hit comes from the full-text side); it is written once into a cached folder
// (CACHE/CHUNKS, default /tmp/sorvanta-search-bench) and reused. The files exist (empty), so
// the answers carry entries. Prints p50 and p95 per class, the first search (which loads the
// vectors) apart, a digest of each class's answers (equal digests: equal answers) and the load.
//
// Usage: semantic_search_bench HEADLESS MODELS_DIR CHUNKS [ROUNDS] [CACHE]
//   MODELS_DIR holds tokenizer.json and model.onnx, and full-shape/model.onnx when made (used
//   when present). Not a test: nothing here asserts a time.
#include <fcntl.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "bench_support.h"
#include "common/json.h"
#include "search_corpus.h"
#include "vector_index/model_files.h"
#include "vector_index/pooling.h"
#include "vector_index/vector_index.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kQueriesPerClass = 20;
constexpr std::size_t kRowsPerCommit = 20000;

void check(int rc, sqlite3* db, const char* what) {
  if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
    std::fprintf(stderr, "%s: %s\n", what, sqlite3_errmsg(db));
    std::exit(1);
  }
}

std::vector<std::uint8_t> random_vector(std::uint64_t seed) {
  std::vector<float> v(vector_index::kVectorDim);
  double norm = 0;
  for (auto& x : v) {
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    x = static_cast<float>(static_cast<std::int64_t>(seed >> 33) % 2001 - 1000);
    norm += double(x) * x;
  }
  for (auto& x : v) x = static_cast<float>(x / std::sqrt(norm));
  return vector_index::vector_to_blob(v, true);
}

std::string prefix_chars(const std::string& text, std::size_t n) {
  std::size_t i = 0;
  for (std::size_t seen = 0; i < text.size(); ++i)
    if ((text[i] & 0xC0) != 0x80 && seen++ == n) break;
  return text.substr(0, i);
}

// The index database of `rows` chunks and the (empty) files they name, below `root`.
void write_index(const fs::path& root, const fs::path& models, std::size_t rows) {
  const fs::path db_path = root / ".sorvanta_vectors.db";
  {
    auto opened = vector_index::VectorIndex::open(db_path, models / "model.onnx", models / "tokenizer.json", true,
                                                  platform::shared_host_file_system());
    if (!opened) {
      std::fprintf(stderr, "open failed: %s\n", opened.error().to_string().c_str());
      std::exit(1);
    }
  }
  sqlite3* db = nullptr;
  check(sqlite3_open(db_path.c_str(), &db), db, "open");
  check(sqlite3_exec(db, "PRAGMA synchronous=OFF; PRAGMA recursive_triggers=ON; BEGIN", nullptr, nullptr, nullptr), db,
        "begin");
  sqlite3_stmt* insert = nullptr;
  check(sqlite3_prepare_v2(db,
                           "INSERT INTO file_chunks (file_path, chunk_index, vector, content_hash, modified_at,"
                           " file_size, indexed_at, file_type, content_preview, chunk_text)"
                           " VALUES (?1, ?2, ?3, ?4, 1700000000, 4096, 1700000000, 'txt', ?5, ?6)",
                           -1, &insert, nullptr),
        db, "prepare");
  std::string preview;
  for (std::size_t row = 0; row < rows; ++row) {
    const std::size_t file = bench::file_of_row(row);
    const std::string path = bench::file_path_of(root.string(), file);
    const std::string text = bench::chunk_text_of_row(row);
    if (row % bench::kChunksPerFile == 0) {
      preview = prefix_chars(text, vector_index::kPreviewChars);
      fs::create_directories(fs::path(path).parent_path());
      std::ofstream(path).flush();
    }
    const std::string hash = fmt::format("{:016x}{:016x}{:016x}{:016x}", file * 31 + 1, file * 37 + 2, file * 41 + 3,
                                         file * 43 + 4);
    const auto blob = random_vector(row + 1);
    sqlite3_bind_text(insert, 1, path.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int64(insert, 2, static_cast<sqlite3_int64>(row % bench::kChunksPerFile));
    sqlite3_bind_blob(insert, 3, blob.data(), static_cast<int>(blob.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 4, hash.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 5, preview.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 6, text.c_str(), -1, SQLITE_TRANSIENT);
    check(sqlite3_step(insert), db, "insert");
    sqlite3_reset(insert);
    if ((row + 1) % kRowsPerCommit == 0) {
      check(sqlite3_exec(db, "COMMIT; BEGIN", nullptr, nullptr, nullptr), db, "commit");
      std::fprintf(stderr, "\r  %zu / %zu rows", row + 1, rows);
    }
  }
  sqlite3_finalize(insert);
  check(sqlite3_exec(db,
                     "COMMIT; INSERT INTO file_chunks_fts(file_chunks_fts) VALUES('optimize');"
                     " PRAGMA wal_checkpoint(TRUNCATE)",
                     nullptr, nullptr, nullptr),
        db, "commit");
  sqlite3_close(db);
  std::fprintf(stderr, "\n");
}

// The cached index folder for `rows` chunks, written when missing.
fs::path cached_index(const fs::path& cache, const fs::path& models, std::size_t rows) {
  const fs::path root = cache / std::to_string(rows);
  if (fs::exists(root / ".complete")) return root;
  fs::remove_all(root);
  fs::create_directories(root);
  std::fprintf(stderr, "writing the index of %zu chunks into %s\n", rows, root.c_str());
  const double s = bench::seconds([&] { write_index(root, models, rows); });
  std::ofstream(root / ".complete") << s << " s\n";
  std::fprintf(stderr, "written in %.0f s\n", s);
  return root;
}

void copy_padded(const fs::path& from, const fs::path& to, std::size_t floor, char pad) {
  std::ifstream in(from, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.size() < floor) bytes += std::string(floor - bytes.size(), pad);
  std::ofstream(to, std::ios::binary) << bytes;
}

// A HOME with the model installed as downloaded and `root` registered as the indexed folder.
void prepare_home(const fs::path& home, const fs::path& models, const fs::path& root) {
  const fs::path model_dir = home / ".sorvanta" / "models" / "multilingual-e5-small";
  fs::create_directories(model_dir);
  const fs::path full = models / "full-shape" / "model.onnx";
  const fs::path model = fs::exists(full) ? full : models / "model.onnx";
  std::error_code ec;
  fs::create_hard_link(model, model_dir / vector_index::kModelFileName, ec);
  if (ec) fs::copy_file(model, model_dir / vector_index::kModelFileName);
  if (fs::file_size(model) < vector_index::kModelSizeFloor) {
    std::fprintf(stderr, "the model is under the download floor; make full-shape/model.onnx\n");
    std::exit(1);
  }
  copy_padded(models / "tokenizer.json", model_dir / vector_index::kTokenizerFileName,
              vector_index::kTokenizerSizeFloor, ' ');
  std::ofstream(home / ".sorvanta" / "index_roots.json") << common::dump_json(common::Json::array({root.string()}));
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
    std::fprintf(stderr, "usage: %s HEADLESS MODELS_DIR CHUNKS [ROUNDS] [CACHE]\n", argv[0]);
    return 2;
  }
  const std::string headless = argv[1];
  const fs::path models = argv[2];
  const std::size_t rows = std::stoul(argv[3]);
  const std::size_t rounds = argc > 4 ? std::stoul(argv[4]) : 3;
  const fs::path cache = argc > 5 ? fs::path(argv[5]) : fs::path("/tmp/sorvanta-search-bench");

  const fs::path root = cached_index(cache, models, rows);
  bench::TempFolder home("sorvanta-search-home");
  prepare_home(home.path, models, root);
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
  std::printf("semantic_search through %s, %zu chunks (%zu files), %zu queries x %zu rounds per class\n",
              headless.c_str(), rows, (rows + bench::kChunksPerFile - 1) / bench::kChunksPerFile, kQueriesPerClass,
              rounds);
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
