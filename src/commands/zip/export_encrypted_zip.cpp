/*
 * Collects the selected paths into one flat list of items, then feeds that list to a `ZipWriter`
 * in batches: the files of a batch are probed in parallel, and its items are then added in list
 * order on the calling thread. The detached command settles the passphrase and the archive's name
 * before it answers, then runs the same build in the background. There a failure of any step,
 * returned or thrown as a standard exception, becomes one text that decides both the removal of
 * the archive and the content of the closing event.
 */
#include "commands/zip/export_encrypted_zip.h"

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <exception>
#include <optional>
#include <utility>

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>
#include <unistd.h>

#include "commands/zip/file_id.h"
#include "commands/zip/passphrase.h"
#include "commands/zip/zip_writer.h"
#include "common/text.h"
#include "platform/replacement_file.h"

namespace commands {
namespace {

namespace fs = std::filesystem;
using error::AppError;

constexpr std::string_view kEvent = "enc-zip-progress";

// `source` is the path to read, and `name` is the entry's path inside the archive, which starts at
// the selection's last component: a file x.txt in a selected /data/docs is named "docs/x.txt". A
// folder's name carries no trailing "/" here.
struct Item {
  fs::path source;
  std::string name;
  bool folder = false;
};

// For entry names, messages and answers. Files are opened through the original path, since a name
// that is not valid UTF-8 cannot be found again from its lossy text.
std::string text_of(const fs::path& path) { return common::lossy_utf8(path.native()); }

// Nothing at the path: a selected path that is left out. Any other failure to read its status
// fails the export, so that an archive never silently lacks what was selected.
bool is_missing(const std::error_code& ec) {
  // The second code covers a path that goes through something other than a folder, such as
  // "notes.txt/x" where notes.txt is a file.
  return ec == std::errc::no_such_file_or_directory || ec == std::errc::not_a_directory;
}

// A passphrase holding a NUL byte, else a code of the passphrase rule.
std::optional<std::string> refuse_passphrase(std::string_view passphrase) {
  if (auto refused = refuse_passphrase_nul(passphrase)) return refused;
  return check_passphrase_strength(passphrase);
}

// The path without "." and ".." steps or a trailing "/", so its last component is the one named.
fs::path named_path(const std::string& text) {
  // Normalising "a/b/../c/" gives "a/c/", whose last component is empty, so the parent step below
  // turns it into "a/c". The root "/" has no relative part and stays as it is; `item_list` then
  // refuses it for its empty name.
  fs::path path = fs::path(text).lexically_normal();
  if (path.filename().empty() && path.has_relative_path()) path = path.parent_path();
  return path;
}

// Every entry below `dir`, each folder's entries sorted by name bytes, depth first, links not
// followed; the archive being written (`output`) and other writes' hidden temporaries are left out.
error::Result<error::Unit, std::string> walk(const fs::path& dir, const std::string& prefix, std::vector<Item>& items,
                                             const std::vector<FileId>& output, platform::FileSystem& files) {
  auto reader = files.read_dir(dir);
  if (!reader) return error::err(fmt::format("{}: {}", text_of(dir), error::describe_errno(reader.error().value())));
  std::vector<platform::DirEntry> entries;
  while (true) {
    auto next = reader.value().next();
    if (!next) return error::err(fmt::format("{}: {}", text_of(dir), error::describe_errno(next.error().code.value())));
    if (!next.value()) break;
    entries.push_back(std::move(*next.value()));
  }
  // The whole folder is read before this point, so the order of entries does not depend on the
  // order in which the file system lists them.
  std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
  for (const auto& entry : entries) {
    // The output is matched by the identity in its status, not by its path, so it is recognised
    // whichever way the selection leads to it.
    if (is_one_of(entry.status, output) || platform::is_replacement_temporary(entry.name)) continue;
    const bool folder = S_ISDIR(entry.status.st_mode);
    const std::string name = prefix + "/" + common::lossy_utf8(entry.name);
    // Pushed before the descent, so a folder's entry comes ahead of everything inside it.
    items.push_back({dir / entry.name, name, folder});
    if (folder) {
      if (auto inner = walk(dir / entry.name, name, items, output, files); !inner) return inner;
    }
  }
  return error::Unit{};
}

error::Result<std::vector<Item>, std::string> item_list(const std::vector<std::string>& paths, const fs::path& output,
                                                        platform::FileSystem& files) {
  // Stays empty when there is no file at `output` yet; nothing is then left out on its account.
  std::vector<FileId> output_id;
  if (auto st = files.status(output, false)) output_id.push_back(file_id(st.value()));
  std::vector<Item> items;
  for (const auto& text : paths) {
    auto st = files.status(text, true);
    if (!st && !is_missing(st.error())) {
      return error::err(AppError::from_error_code(st.error()).to_string());
    }
    if (!st || is_one_of(st.value(), output_id)) continue;
    const fs::path last = named_path(text).filename();
    // "/", "." and "../.." end here: they exist, but have no last component that could name an
    // entry.
    if (last.empty() || last == "." || last == "..") return error::err(std::string("invalid path"));
    const std::string selection = text_of(last);
    if (!S_ISDIR(st.value().st_mode)) {
      // The source is the path as given, not the normalised one: removing ".." as text can lead to
      // another file when the step before it is a link.
      items.push_back({text, selection, false});
      continue;
    }
    items.push_back({text, selection, true});
    if (auto walked = walk(text, selection, items, output_id, files); !walked) return error::err(walked.error());
  }
  return items;
}

// Files are opened (as `ZipWriter::add_file` must) this many at a time side by side, so that
// adding thousands of small files does not keep the pool waiting for their pieces.
constexpr std::size_t kProbeBatch = 256;

// `ZipWriter::probe` of the files among items [first, end); nothing for a folder.
std::vector<std::optional<error::AppResult<struct stat>>> probe_files(const std::vector<Item>& items, std::size_t first,
                                                                      std::size_t end, platform::FileSystem& files) {
  // Sized up front so that each index writes its own slot and the parallel loop needs no lock.
  // Slot 0 belongs to item `first`.
  std::vector<std::optional<error::AppResult<struct stat>>> probed(end - first);
  // Isolated: while it waits, this thread runs no piece the writer has queued.
  tbb::this_task_arena::isolate([&] {
    tbb::parallel_for(first, end, [&](std::size_t i) {
      if (!items[i].folder) probed[i - first].emplace(ZipWriter::probe(items[i].source, files));
    });
  });
  return probed;
}

// Adds `item`; a file with what `probe_files` found of it.
error::AppResult<error::Unit> add_item(ZipWriter& writer, const Item& item,
                                       const std::optional<error::AppResult<struct stat>>& probed,
                                       platform::FileSystem& files) {
  // Folders must be handled first: their `probed` is empty, and the lines below read it without
  // checking.
  if (item.folder) return writer.add_folder(item.name);
  if (!probed->ok()) return error::err(probed->error());
  return writer.add_probed(item.source, item.name, probed->value(), files);
}

void emit_progress(const EventSink& sink, std::size_t done, std::size_t total) {
  common::Json payload = common::Json::object();
  payload["done"] = done;
  payload["total"] = total;
  sink.emit(kEvent, payload);
}

void emit_end(const EventSink& sink, const std::optional<std::string>& error, const std::string& name) {
  common::Json payload = common::Json::object();
  if (error) payload["error"] = *error;
  payload["finished"] = true;
  if (!error) payload["name"] = name;
  payload["ok"] = !error;
  sink.emit(kEvent, payload);
}

// `localtime_r` fills the caller's own struct, so builds and commands on other threads cannot
// overwrite the time between the two calls. With a four-digit year the text takes 15 characters
// and its terminator, well within the buffer.
std::string local_stamp() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char buffer[32];
  std::strftime(buffer, sizeof buffer, "%Y%m%d-%H%M%S", &local);
  return buffer;
}

// Creates the first free name of "archive-{stamp}.zip", "archive-{stamp}-{n}.zip" in `folder`.
error::AppResult<fs::path> reserve_archive(const fs::path& folder, platform::FileSystem& files) {
  // Taken once, so that all the names tried share one stamp even if the second changes meanwhile.
  const std::string stamp = local_stamp();
  for (unsigned n = 0; n < 1000; ++n) {
    const std::string name = n == 0 ? fmt::format("archive-{}.zip", stamp) : fmt::format("archive-{}-{}.zip", stamp, n);
    const fs::path candidate = folder / name;
    // Creating the file is itself the test for a free name, which leaves no gap between checking
    // and taking it. The empty file stays behind as the reservation.
    auto created = files.open_for_writing(candidate, platform::WriteMode::New);
    if (created) return candidate;
    // Only a name already taken is worth another try; other errors are answered at once. After
    // suffix 999 the loop gives up with EEXIST.
    if (created.error() != std::errc::file_exists) return error::err(AppError::from_error_code(created.error()));
  }
  return error::err(AppError::from_errno(EEXIST));
}

}  // namespace

error::Result<std::string, std::string> build_encrypted_zip(const std::vector<std::string>& paths,
                                                            std::string passphrase, const fs::path& output,
                                                            const EventSink& sink, platform::FileSystem& files) {
  if (paths.empty()) return error::err(std::string("No files selected"));
  if (auto refused = refuse_passphrase(passphrase)) {
    wipe(passphrase);
    return error::err(*refused);
  }
  auto items = item_list(paths, output, files);
  if (!items) {
    wipe(passphrase);
    return error::err(items.error());
  }
  const std::size_t total = items.value().size();
  // The passphrase is handed over here and must not be read afterwards in this function.
  auto writer = ZipWriter::create(output, files, std::move(passphrase));
  if (!writer) return error::err(writer.error().to_string());
  std::size_t done = 0;
  // With 600 items the batches are 0 to 255, 256 to 511 and 512 to 599. Probing by batch also
  // means that an item that cannot be added stops the build before later batches are opened.
  for (std::size_t first = 0; first < total; first += kProbeBatch) {
    const std::size_t end = std::min(total, first + kProbeBatch);
    const auto probed = probe_files(items.value(), first, end, files);
    for (std::size_t i = first; i < end; ++i) {
      auto added = add_item(writer.value(), items.value()[i], probed[i - first], files);
      if (!added) return error::err(added.error().to_string());
      ++done;
      // 45 items report at 20, 40 and 45; 40 items report at 20 and 40, the last one once.
      if (done % 20 == 0 || done == total) emit_progress(sink, done, total);
    }
  }
  // The path is answered only after `finish` has succeeded; until then the archive does not count
  // as built.
  if (auto finished = writer.value().finish(); !finished) return error::err(finished.error().to_string());
  return text_of(output);
}

error::AppResult<std::vector<std::string>> export_encrypted_zip(std::shared_ptr<const EventSink> sink,
                                                                const std::shared_ptr<runtime::Runtime>& runtime,
                                                                const std::shared_ptr<platform::FileSystem>& files,
                                                                const std::vector<std::string>& paths,
                                                                std::string passphrase) {
  // The build checks this again, but checking here refuses the passphrase in the command's own
  // answer, before a file is reserved.
  if (auto refused = refuse_passphrase(passphrase)) {
    wipe(passphrase);
    return error::err(AppError::Other(*refused));
  }
  // Leading paths that have no readable status are passed over, so the archive lands beside
  // something that exists.
  const auto first = std::find_if(paths.begin(), paths.end(),
                                  [&](const auto& p) { return files->status(p, true).ok(); });
  if (first == paths.end()) {
    wipe(passphrase);
    return error::err(AppError::Other("No files selected"));
  }
  fs::path folder = named_path(*first).parent_path();
  // A bare relative name such as "notes.txt" has an empty parent, which stands for the current
  // folder.
  if (folder.empty()) folder = ".";
  auto output = reserve_archive(folder, *files);
  if (!output) {
    wipe(passphrase);
    return error::err(output.error());
  }
  const fs::path path = output.value();
  // The task outlives this call, so it captures copies of the paths and shared ownership of the
  // sink and the file system, never references. It is `mutable` because the key is moved out and
  // then wiped.
  runtime->spawn_blocking([sink = std::move(sink), files, paths, key = std::move(passphrase), path]() mutable {
    const std::string name = text_of(path.filename());
    std::optional<std::string> failure;
    // An exception must not skip the steps below, or the listener would wait for a closing event
    // that never comes.
    try {
      auto built = build_encrypted_zip(paths, std::move(key), path, *sink, *files);
      if (!built) failure = built.error();
    } catch (const std::exception& e) {
      failure = e.what();
    }
    // A string that was moved from may still hold characters, so it is wiped as well.
    wipe(key);
    // Removal comes before the event, so a listener that reacts to the failure does not race with
    // it.
    if (failure) files->remove_tree(path);
    emit_end(*sink, failure, name);
  });
  return std::vector<std::string>{text_of(path)};
}

}  // namespace commands
