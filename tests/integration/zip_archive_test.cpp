// ZIP archives end to end: round trips, hostile archives, entries made by other tools, and the
// passphrase-protected export and extraction (read back and made by 7z).
#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <set>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <lzma.h>
#include <zip.h>
#include <zlib.h>
#include <zstd.h>

#include "commands/zip/compress.h"
#include "commands/zip/decompress.h"
#include "commands/zip/decrypt_zip.h"
#include "commands/zip/export_encrypted_zip.h"
#include "commands/zip/passphrase.h"
#include "runtime/runtime.h"
#include "support/dispatch.h"
#include "support/fault_fs.h"
#include "support/folder_names.h"
#include "support/recording_sink.h"
#include "support/temp_home.h"
#include "support/zip_maker.h"

namespace {

namespace fs = std::filesystem;
using testsupport::names_in;
using testsupport::outcome;
using testsupport::read_file;
using testsupport::TempDir;
using testsupport::write_file;

// Runs a Python script with /usr/bin/python3, its arguments quoted; true on success.
bool python(const fs::path& dir, const std::string& script, const std::vector<std::string>& args = {}) {
  const fs::path file = dir / "make.py";
  write_file(file, script);
  std::string command = "/usr/bin/python3 '" + file.string() + "'";
  for (const auto& a : args) command += " '" + a + "'";
  return std::system(command.c_str()) == 0;
}

bool shell(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

// A one-entry archive holding `stored` bytes under ZIP method `method`, written by hand; the
// content's CRC and size are given.
std::string one_entry_zip(const std::string& name, std::uint16_t method, std::uint32_t crc, std::uint32_t size,
                          const std::string& stored) {
  std::string out;
  auto u16 = [&](std::uint32_t v) { out += char(v & 0xFF), out += char((v >> 8) & 0xFF); };
  auto u32 = [&](std::uint32_t v) { u16(v & 0xFFFF), u16(v >> 16); };
  auto common_fields = [&] {
    u16(63), u16(0), u16(method), u16(0), u16(0x21), u32(crc), u32(stored.size()), u32(size);
    u16(name.size()), u16(0);
  };
  u32(0x04034b50);
  common_fields();
  out += name + stored;
  const std::size_t central = out.size();
  u32(0x02014b50), u16(63);
  common_fields();
  u16(0), u16(0), u16(0), u32(0), u32(0);
  out += name;
  const std::size_t central_size = out.size() - central;
  u32(0x06054b50), u16(0), u16(0), u16(1), u16(1), u32(central_size), u32(central), u16(0);
  return out;
}

std::string one_entry_zip(const std::string& name, std::uint16_t method, const std::string& content,
                          const std::string& stored) {
  const auto crc = static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(content.data()), content.size()));
  return one_entry_zip(name, method, crc, static_cast<std::uint32_t>(content.size()), stored);
}

// An archive of `mib` MiB of zeros deflated about 1,000 times, as Info-ZIP would: one MiB
// deflated and flushed, repeated, then an empty final block.
std::string zeros_zip(std::uint32_t mib) {
  const std::string zeros(1 << 20, '\0');
  z_stream z{};
  deflateInit2(&z, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  std::string block(deflateBound(&z, zeros.size()) + 16, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.data()));
  z.avail_in = zeros.size();
  z.next_out = reinterpret_cast<Bytef*>(block.data());
  z.avail_out = block.size();
  deflate(&z, Z_FULL_FLUSH);
  block.resize(z.total_out);
  deflateEnd(&z);
  const uLong one = crc32(0, reinterpret_cast<const Bytef*>(zeros.data()), zeros.size());
  uLong crc = crc32(0, nullptr, 0);
  std::string stored;
  for (std::uint32_t i = 0; i < mib; ++i) {
    stored += block;
    crc = crc32_combine(crc, one, zeros.size());
  }
  stored += std::string("\x03\x00", 2);
  return one_entry_zip("zeros.bin", 8, static_cast<std::uint32_t>(crc), mib << 20, stored);
}

// The host's file system with `free_bytes` free to this user everywhere.
class SmallDisk : public testsupport::FaultFs {
 public:
  explicit SmallDisk(std::uint64_t free_bytes) : free_(free_bytes) {}
  std::optional<platform::FileSystemCounts> space(const Path&) override {
    return platform::FileSystemCounts{1, free_, free_, free_};
  }

 private:
  std::uint64_t free_;
};

// Every file below `root`, by its path relative to it.
std::set<std::string> files_below(const fs::path& root) {
  std::set<std::string> found;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.is_regular_file()) found.insert(fs::relative(entry.path(), root).string());
  }
  return found;
}

// The archive temporaries in `folder`: hidden names holding ".sorvanta-".
std::set<std::string> temporaries_in(const fs::path& folder) {
  std::set<std::string> found;
  for (const auto& name : names_in(folder)) {
    if (name.starts_with('.') && name.find(".sorvanta-") != std::string::npos) found.insert(name);
  }
  return found;
}

std::string zstd_bytes(const std::string& content) {
  std::string out(ZSTD_compressBound(content.size()), '\0');
  out.resize(ZSTD_compress(out.data(), out.size(), content.data(), content.size(), 3));
  return out;
}

std::string xz_bytes(const std::string& content) {
  std::string out(content.size() + 1024, '\0');
  std::size_t pos = 0;
  lzma_easy_buffer_encode(6, LZMA_CHECK_CRC64, nullptr, reinterpret_cast<const uint8_t*>(content.data()),
                          content.size(), reinterpret_cast<uint8_t*>(out.data()), &pos, out.size());
  out.resize(pos);
  return out;
}

// The level bits (1 and 2) of the general-purpose flags of every entry in the central directory
// of `archive` (without a comment): 0 normal, 2 maximum, 4 fast, 6 super fast.
std::set<unsigned> level_bits(const std::string& archive) {
  auto u16 = [&](std::size_t at) {
    return unsigned(std::uint8_t(archive[at])) | unsigned(std::uint8_t(archive[at + 1])) << 8;
  };
  auto u32 = [&](std::size_t at) { return std::size_t(u16(at)) | std::size_t(u16(at + 2)) << 16; };
  const std::size_t end = archive.size() - 22;
  std::set<unsigned> bits;
  for (std::size_t at = u32(end + 16), n = 0; n < u16(end + 10); ++n) {
    bits.insert(u16(at + 8) & 6u);
    at += 46 + u16(at + 28) + u16(at + 30) + u16(at + 32);
  }
  return bits;
}

// Little-endian records written field by field, for archives no tool writes.
struct RecordBytes {
  std::string out;
  RecordBytes& put(std::uint64_t value, int width) {
    for (int i = 0; i < width; ++i) out += char((value >> (8 * i)) & 0xFF);
    return *this;
  }
  RecordBytes& u16(std::uint64_t value) { return put(value, 2); }
  RecordBytes& u32(std::uint64_t value) { return put(value, 4); }
  RecordBytes& u64(std::uint64_t value) { return put(value, 8); }
  RecordBytes& text(const std::string& text) {
    out += text;
    return *this;
  }
};

// An end record naming `entries` records of `size` bytes at `offset` (all ones: see ZIP64).
std::string end_record(std::uint64_t entries, std::uint64_t size, std::uint64_t offset) {
  return RecordBytes().u32(0x06054b50).u16(0).u16(0).u16(entries).u16(entries).u32(size).u32(offset).u16(0).out;
}

// A ZIP64 end record at `at` naming `entries` records of `size` bytes at `offset`, and its
// locator, which an end record must follow.
std::string zip64_end_records(std::uint64_t at, std::uint64_t entries, std::uint64_t size, std::uint64_t offset) {
  RecordBytes r;
  r.u32(0x06064b50).u64(44).u16(45).u16(45).u32(0).u32(0).u64(entries).u64(entries).u64(size).u64(offset);
  return r.u32(0x07064b50).u32(0).u64(at).u32(1).out;
}

// One stored entry "copy0" at offset 0 and `records` directory records "copy{i}" that all name
// its data: a bomb that expands the entry `records` times.
struct SharedEntry {
  std::string local;
  std::string directory;
  std::uint64_t records;
};
SharedEntry shared_entry(std::uint64_t records, const std::string& content) {
  const auto crc = crc32(0, reinterpret_cast<const Bytef*>(content.data()), content.size());
  RecordBytes local;
  local.u32(0x04034b50).u16(20).u16(0).u16(0).u16(0).u16(0x21).u32(crc).u32(content.size()).u32(content.size());
  local.u16(5).u16(0).text("copy0").text(content);
  RecordBytes directory;
  for (std::uint64_t i = 0; i < records; ++i) {
    const std::string name = "copy" + std::to_string(i);
    directory.u32(0x02014b50).u16(20).u16(20).u16(0).u16(0).u16(0).u16(0x21).u32(crc);
    directory.u32(content.size()).u32(content.size()).u16(name.size()).u16(0).u16(0).u16(0).u16(0).u32(0).u32(0);
    directory.text(name);
  }
  return {local.out, directory.out, records};
}

class ZipArchiveTest : public ::testing::Test {
 protected:
  TempDir dir{"sorvanta-zip"};
  fs::path at(const std::string& rel) { return dir.path() / rel; }
};

TEST_F(ZipArchiveTest, RoundTripKeepsTreeAndShowsInvalidNamesReplaced) {
  const std::string bad = std::string("caf\xE9", 4);
  write_file(at("Photos/a.jpg"), "jpeg");
  write_file(at("Photos/trip/b.jpg"), "trip");
  write_file(at("Photos/" + bad + ".txt"), "latin1 name");
  write_file(at("notes.txt"), std::string(100000, 'n'));
  fs::permissions(at("notes.txt"), fs::perms(0750));
  const std::string zip = at("out.zip");
  ASSERT_EQ(
      outcome(commands::compress({at("Photos"), at("notes.txt"), at("missing")}, zip, platform::host_file_system())),
      "ok");
  // The entry keeps the file's permission bits, for tools that restore them.
  zip_t* written = zip_open(zip.c_str(), ZIP_RDONLY, nullptr);
  ASSERT_NE(written, nullptr);
  zip_uint8_t system = 0;
  zip_uint32_t attributes = 0;
  zip_file_get_external_attributes(written, zip_name_locate(written, "notes.txt", 0), 0, &system, &attributes);
  zip_discard(written);
  EXPECT_EQ(system, ZIP_OPSYS_UNIX);
  EXPECT_EQ(attributes >> 16, S_IFREG | 0750);
  const auto out = commands::decompress(zip, at("x/y"), platform::host_file_system());
  ASSERT_EQ(outcome(out), "ok");
  EXPECT_EQ(out.value(), at("x/y").string());
  EXPECT_EQ(read_file(at("x/y/a.jpg")), "jpeg");
  EXPECT_EQ(read_file(at("x/y/trip/b.jpg")), "trip");
  EXPECT_EQ(read_file(at("x/y/caf\xEF\xBF\xBD.txt")), "latin1 name");
  EXPECT_EQ(read_file(at("x/y/notes.txt")), std::string(100000, 'n'));
  EXPECT_FALSE(fs::exists(at("x/y/Photos")));
}

TEST_F(ZipArchiveTest, CompressRefusals) {
  EXPECT_EQ(outcome(commands::compress({}, at("a.zip"), platform::host_file_system())), "No files selected");
  write_file(at("a.txt"), "a");
  write_file(at("sub/a.txt"), "b");
  const auto twice = commands::compress({at("a.txt"), at("sub/a.txt")}, at("dup.zip"), platform::host_file_system());
  EXPECT_TRUE(outcome(twice).starts_with("IO error: ")) << outcome(twice);

  // A selected file that cannot be read fails instead of becoming an empty entry.
  testsupport::FaultFs fs;
  fs.fail_when(testsupport::Call::OpenRegular, [&](const fs::path& p, const fs::path&) {
    return p == at("a.txt") ? std::error_code(EACCES, std::generic_category()) : std::error_code();
  });
  EXPECT_EQ(outcome(commands::compress({at("a.txt")}, at("b.zip"), fs)), "IO error: Permission denied");
}

TEST_F(ZipArchiveTest, NotAnArchiveCreatesNothing) {
  write_file(at("plain.zip"), "not an archive at all");
  const auto out = commands::decompress(at("plain.zip"), at("dest"), platform::host_file_system());
  EXPECT_TRUE(outcome(out).starts_with("Parse error: ")) << outcome(out);
  EXPECT_FALSE(fs::exists(at("dest")));
  EXPECT_TRUE(outcome(commands::decompress(at("none.zip"), at("dest"), platform::host_file_system()))
                  .starts_with("IO error: "));
}

TEST_F(ZipArchiveTest, AnExtractionWritesThroughTheSeamSoFailedWritesFailIt) {
  testsupport::write_zip(at("a.zip"), {{.name = "top.txt", .content = "top"}, {.name = "sub/in.txt", .content = "in"}});
  fs::create_directories(at("dest"));
  // As on a read-only file system: every write fails, but the folders that exist are there.
  testsupport::FaultFs read_only;
  for (const auto call : testsupport::kWriteCalls) {
    if (call != testsupport::Call::MakeDir) read_only.fail_every(call, EROFS);
  }
  read_only.fail_when(testsupport::Call::MakeDir, [](const fs::path& path, const fs::path&) {
    return fs::exists(path) ? std::error_code() : std::error_code(EROFS, std::generic_category());
  });
  EXPECT_EQ(outcome(commands::decompress(at("a.zip"), at("dest"), read_only)), "IO error: Read-only file system");
  EXPECT_TRUE(names_in(at("dest")).empty()) << "nothing written";

  // The pending file of the entry whose commit fails goes; the entry before it stays whole.
  testsupport::FaultFs files;
  files.fail(testsupport::Call::Replace, 2, EIO);
  EXPECT_EQ(outcome(commands::decompress(at("a.zip"), at("dest"), files)), "IO error: Input/output error");
  EXPECT_EQ(names_in(at("dest")), (std::set<std::string>{"sub", "top.txt"}));
  EXPECT_EQ(read_file(at("dest/top.txt")), "top");
  EXPECT_TRUE(names_in(at("dest/sub")).empty());
}

TEST_F(ZipArchiveTest, HostileNamesAreSkipped) {
  const std::string outside = at("outside").string();
  ASSERT_TRUE(python(dir.path(), R"(
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], 'w') as z:
    for name in ['../evil.txt', '/' + sys.argv[2] + '/abs.txt', 'a/../../evil2.txt', '..\\evil3.txt',
                 'C:/evil4.txt', 'ok/../fine.txt', 'deep/ok.txt']:
        z.writestr(zipfile.ZipInfo(name), b'payload')
)",
                     {at("h.zip"), outside}));
  ASSERT_EQ(outcome(commands::decompress(at("h.zip"), at("d/e"), platform::host_file_system())), "ok");
  EXPECT_EQ(read_file(at("d/e/fine.txt")), "payload");
  EXPECT_EQ(read_file(at("d/e/deep/ok.txt")), "payload");
  for (const char* name : {"d/evil.txt", "evil2.txt", "d/evil2.txt", "d/evil3.txt", "outside/abs.txt"}) {
    EXPECT_FALSE(fs::exists(at(name))) << name;
  }
}

TEST_F(ZipArchiveTest, LinksNeverLeadOutside) {
  fs::create_directories(at("outside"));
  write_file(at("outside/keep.txt"), "untouched");
  fs::create_directories(at("dest"));
  fs::create_symlink(at("outside"), at("dest/inner"));
  fs::create_symlink(at("outside/keep.txt"), at("dest/keep.txt"));
  ASSERT_TRUE(python(dir.path(), R"(
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], 'w') as z:
    link = zipfile.ZipInfo('link')
    link.external_attr = (0o120777 << 16)
    z.writestr(link, sys.argv[2])
    for name in ['inner/x.txt', 'keep.txt', 'link/y.txt']:
        z.writestr(zipfile.ZipInfo(name), b'payload')
)",
                     {at("l.zip"), at("outside")}));
  const auto out = commands::decompress(at("l.zip"), at("dest"), platform::host_file_system());
  // The archive's link is written as a plain file, so "link/y.txt" cannot be made below it.
  EXPECT_TRUE(outcome(out).starts_with("IO error: ")) << outcome(out);
  EXPECT_EQ(read_file(at("dest/link")), at("outside").string());
  EXPECT_FALSE(fs::exists(at("outside/x.txt")));
  EXPECT_FALSE(fs::exists(at("outside/y.txt")));
  EXPECT_EQ(read_file(at("outside/keep.txt")), "untouched");
  EXPECT_TRUE(fs::is_symlink(at("dest/keep.txt")));
}

TEST_F(ZipArchiveTest, BoundsWhatAnArchiveMayExpandTo) {
  // A declared size of 4 GiB in a tiny archive, and 64 MiB of zeros deflated.
  ASSERT_TRUE(python(dir.path(), R"(
import sys, struct, zipfile
with zipfile.ZipFile(sys.argv[1], 'w') as z:
    z.writestr('small.txt', b'tiny')
data = bytearray(open(sys.argv[1], 'rb').read())
central = data.rfind(b'PK\x01\x02')
struct.pack_into('<I', data, central + 24, 0xF0000000)
open(sys.argv[1], 'wb').write(data)
with zipfile.ZipFile(sys.argv[2], 'w', zipfile.ZIP_DEFLATED) as z:
    z.writestr('zeros.bin', bytes(64 << 20))
)",
                     {at("huge.zip"), at("bomb.zip")}));
  const commands::ExtractLimits limits{.max_total = 1 << 20};
  for (const char* archive : {"huge.zip", "bomb.zip"}) {
    const auto out = commands::decompress(at(archive), at("dest"), platform::host_file_system(), limits);
    EXPECT_TRUE(outcome(out).starts_with("Parse error: the archive would expand")) << archive << outcome(out);
    EXPECT_FALSE(fs::exists(at("dest")));
  }
  const commands::ExtractLimits few{.max_entries = 0};
  EXPECT_TRUE(outcome(commands::decompress(at("bomb.zip"), at("dest"), platform::host_file_system(), few))
                  .starts_with("Parse error: the archive holds more than"));
}

TEST_F(ZipArchiveTest, AcceptsArchivesDeflatedToTheLimitThatFitTheFreeSpace) {
  write_file(at("zeros.zip"), zeros_zip(300));
  ASSERT_LT(fs::file_size(at("zeros.zip")), (300u << 20) / 900);
  // 1 % of the free space stays free (at most 1 GiB): 317750303 bytes less 3177503 hold it.
  const std::pair<std::uint64_t, const char*> refusals[] = {
      {(300u << 20) - 1,
       "IO error: the archive would expand to 314572800 bytes but only 314572799 bytes are free, "
       "of which 3145727 stay free"},
      {300u << 20,
       "IO error: the archive would expand to 314572800 bytes but only 314572800 bytes are free, "
       "of which 3145728 stay free"},
      {317750302,
       "IO error: the archive would expand to 314572800 bytes but only 317750302 bytes are free, "
       "of which 3177503 stay free"},
  };
  for (const auto& [free, answer] : refusals) {
    SmallDisk small(free);
    EXPECT_EQ(outcome(commands::decompress(at("zeros.zip"), at("dest/inner"), small)), answer);
    EXPECT_FALSE(fs::exists(at("dest")));
    EXPECT_EQ(outcome(commands::decrypt_zip(at("zeros.zip"), "any-key1", small)), answer);
  }

  SmallDisk enough(317750303);
  ASSERT_EQ(outcome(commands::decompress(at("zeros.zip"), at("dest"), enough)), "ok");
  EXPECT_EQ(fs::file_size(at("dest/zeros.bin")), 300u << 20);
}

// The space kept free is 1 GiB at most: archives declaring 225 GiB in all.
TEST_F(ZipArchiveTest, KeepsAtMostOneGibibyteOfTheFreeSpace) {
  ASSERT_TRUE(python(dir.path(), R"(
import sys, struct, zipfile
with zipfile.ZipFile(sys.argv[1], 'w') as z:
    for i in range(60):
        z.writestr('f%d.bin' % i, b'x')
data = bytearray(open(sys.argv[1], 'rb').read())
at = data.find(b'PK\x01\x02')
while at >= 0:
    struct.pack_into('<I', data, at + 24, 0xF0000000)
    at = data.find(b'PK\x01\x02', at + 4)
open(sys.argv[1], 'wb').write(data)
)",
                     {at("declared.zip")}));
  const std::uint64_t total = 60ull * 0xF0000000;
  zip_t* archive = zip_open(at("declared.zip").c_str(), ZIP_RDONLY, nullptr);
  ASSERT_NE(archive, nullptr);
  SmallDisk short_by_one(total + (1ull << 30) - 1);
  EXPECT_TRUE(commands::exceeds_free_space(archive, at("out"), short_by_one));
  SmallDisk enough(total + (1ull << 30));
  EXPECT_EQ(commands::exceeds_free_space(archive, at("out"), enough), std::nullopt);
  zip_discard(archive);
}

TEST_F(ZipArchiveTest, CompressOfNothingWritesAnEmptyArchive) {
  fs::create_directories(at("empty"));
  write_file(at("old.zip"), "an older file");
  const std::string empty_archive = std::string("PK\x05\x06", 4) + std::string(18, '\0');
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{at("missing"), at("gone/too")}, "new.zip"}, {{at("empty")}, "old.zip"},  // an existing file is replaced
  };
  for (const auto& [paths, dest] : cases) {
    ASSERT_EQ(outcome(commands::compress(paths, at(dest), platform::host_file_system())), "ok") << dest;
    EXPECT_EQ(read_file(at(dest)), empty_archive) << dest;
    EXPECT_TRUE(shell("7z t '" + at(dest).string() + "'")) << dest;
    ASSERT_EQ(outcome(commands::decompress(at(dest), at("out-" + dest), platform::host_file_system())), "ok") << dest;
    EXPECT_TRUE(fs::is_empty(at("out-" + dest))) << dest;
  }
}

TEST_F(ZipArchiveTest, FailedCompressRemovesOnlyTheArchiveItMade) {
  write_file(at("a.txt"), "a");
  write_file(at("sub/a.txt"), "b");
  write_file(at("kept.zip"), "older");
  for (const char* dest : {"made.zip", "kept.zip"}) {
    const auto twice = commands::compress({at("a.txt"), at("sub/a.txt")}, at(dest), platform::host_file_system());
    EXPECT_TRUE(outcome(twice).starts_with("IO error: ")) << outcome(twice);
  }
  EXPECT_FALSE(fs::exists(at("made.zip")));
  EXPECT_EQ(read_file(at("kept.zip")), "older");
}

TEST_F(ZipArchiveTest, CompressNeverOpensADestThatIsNotARegularFile) {
  write_file(at("a.txt"), "a");
  ASSERT_EQ(::mkfifo(at("pipe.zip").c_str(), 0600), 0);
  // With a reader the FIFO would open at once; the refusal must not depend on one.
  int reader = ::open(at("pipe.zip").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  const auto held = commands::compress({at("a.txt")}, at("pipe.zip"), platform::host_file_system());
  ::close(reader);
  ASSERT_EQ(outcome(held), "IO error: not a regular file");
  EXPECT_EQ(outcome(commands::compress({at("a.txt")}, at("pipe.zip"), platform::host_file_system())),
            "IO error: not a regular file");
  EXPECT_TRUE(fs::is_fifo(at("pipe.zip")));
}

TEST_F(ZipArchiveTest, CompressRefusesPseudoFilesOfTheKernel) {
  const std::string refused = "IO error: a pseudo file of the system (/proc, /sys) is not read";
  // A pseudo file that ends comes first: one that does not end was read for ever.
  ASSERT_EQ(outcome(commands::compress({"/proc/self/status"}, at("a.zip"), platform::host_file_system())), refused);
  EXPECT_FALSE(fs::exists(at("a.zip")));
  EXPECT_EQ(outcome(commands::compress({"/proc/self/pagemap"}, at("b.zip"), platform::host_file_system())), refused);
  fs::create_directories(at("linked"));
  fs::create_symlink("/proc/self/pagemap", at("linked/pagemap"));
  EXPECT_EQ(outcome(commands::compress({at("linked")}, at("c.zip"), platform::host_file_system())), refused);

  // The content is read again when the archive is finished, through the same guards: the
  // third open of the file (after the check and the entry) is refused.
  write_file(at("late.txt"), "late");
  testsupport::FaultFs files;
  std::atomic<int> opens = 0;
  files.fail_when(testsupport::Call::OpenRegular, [&](const fs::path& p, const fs::path&) {
    const bool third = p == at("late.txt") && ++opens == 3;
    return third ? std::error_code(EACCES, std::generic_category()) : std::error_code();
  });
  EXPECT_EQ(outcome(commands::compress({at("late.txt")}, at("d.zip"), files)), "IO error: Permission denied");
  EXPECT_FALSE(fs::exists(at("d.zip")));
}

TEST_F(ZipArchiveTest, ReadsEntriesOfOtherMethods) {
  const std::string text = "The quick brown fox jumps over the lazy dog. " + std::string(5000, 'q');
  write_file(at("src.txt"), text);
  ASSERT_TRUE(python(dir.path(), R"(
import sys, zipfile
for path, method in [(sys.argv[2], zipfile.ZIP_BZIP2), (sys.argv[3], zipfile.ZIP_LZMA)]:
    with zipfile.ZipFile(path, 'w', method) as z:
        z.write(sys.argv[1], 'entry.txt')
)",
                     {at("src.txt"), at("bzip2.zip"), at("lzma.zip")}));
  write_file(at("zstd.zip"), one_entry_zip("entry.txt", 93, text, zstd_bytes(text)));
  write_file(at("xz.zip"), one_entry_zip("entry.txt", 95, text, xz_bytes(text)));
  for (const char* name : {"bzip2", "lzma", "zstd", "xz"}) {
    const fs::path out = at(std::string("out-") + name);
    ASSERT_EQ(outcome(commands::decompress(at(std::string(name) + ".zip"), out, platform::host_file_system())), "ok")
        << name;
    EXPECT_EQ(read_file(out / "entry.txt"), text) << name;
  }
  // Damaged stored bytes fail the entry and leave no file behind.
  std::string broken = zstd_bytes(text);
  broken[broken.size() / 2] ^= 0x55;
  write_file(at("bad.zip"), one_entry_zip("entry.txt", 93, text, broken));
  EXPECT_TRUE(outcome(commands::decompress(at("bad.zip"), at("out-bad"), platform::host_file_system()))
                  .starts_with("Parse error: "));
  EXPECT_FALSE(fs::exists(at("out-bad/entry.txt")));
}

TEST(PassphraseStrength, Codes) {
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
      {"abcdefg", "pass_too_short"},
      {"abcdefgh", "pass_too_weak"},
      {"abcdefg1", std::nullopt},
      {"ABCDEFGh", std::nullopt},
      {"\xE6\xBC\xA2\xE5\xAD\x97\xE6\xBC\xA2\xE5\xAD\x97\xE6\xBC\xA2\xE5\xAD\x97\xE6\xBC\xA2\xE5\xAD\x97",
       "pass_too_weak"},
      {"\xE6\xBC\xA2\xE5\xAD\x97\xE6\xBC\xA2\xE5\xAD\x97\xE6\xBC\xA2\xE5\xAD\x97\xE6\xBC\xA2\xE5\xAD\x97"
       "1!",
       std::nullopt},
      {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", "pass_too_short"},  // 8 bytes, 4 characters
  };
  for (const auto& [pass, code] : cases) EXPECT_EQ(commands::check_passphrase_strength(pass), code) << pass;
}

class EncryptedZipTest : public ZipArchiveTest {};

TEST_F(EncryptedZipTest, ExportIsReadBackBy7z) {
  write_file(at("Docs/a.txt"), "alpha");
  write_file(at("Docs/sub/b.txt"), "beta");
  write_file(at("single.txt"), "one");
  auto sink = std::make_shared<testsupport::RecordingSink>();
  auto runtime = std::make_shared<runtime::Runtime>(1, 2);
  auto files = platform::shared_host_file_system();
  const std::string key = "Secret-pass9";
  EXPECT_EQ(outcome(commands::export_encrypted_zip(sink, runtime, files, {at("Docs"), at("single.txt")}, "short")),
            "pass_too_short");
  EXPECT_EQ(outcome(commands::export_encrypted_zip(sink, runtime, files, {at("gone")}, key)), "No files selected");
  const auto first = commands::export_encrypted_zip(sink, runtime, files, {at("gone"), at("Docs"), at("single.txt")},
                                                    key);
  const auto second = commands::export_encrypted_zip(sink, runtime, files, {at("Docs")}, key);
  ASSERT_EQ(outcome(first), "ok");
  ASSERT_EQ(outcome(second), "ok");
  runtime->wait_idle();
  const fs::path archive = first.value().at(0);
  EXPECT_EQ(archive.parent_path(), dir.path());
  EXPECT_NE(first.value(), second.value());  // the same second never shares a name
  const auto events = sink->events();
  ASSERT_EQ(events.size(), 4u);
  std::set<std::string> finals;
  for (const auto& [name, payload] : events) {
    EXPECT_EQ(name, "enc-zip-progress");
    if (payload.contains("finished")) finals.insert(payload.dump());
  }
  EXPECT_TRUE(finals.count(R"({"finished":true,"name":")" + archive.filename().string() + R"(","ok":true})"));
  EXPECT_TRUE(std::any_of(events.begin(), events.end(),
                          [](const auto& e) { return e.second.dump() == R"({"done":5,"total":5})"; }));

  ASSERT_TRUE(shell("7z x -y -p" + key + " -o'" + at("seven").string() + "' '" + archive.string() + "'"));
  EXPECT_EQ(read_file(at("seven/Docs/a.txt")), "alpha");
  EXPECT_EQ(read_file(at("seven/Docs/sub/b.txt")), "beta");
  EXPECT_EQ(read_file(at("seven/single.txt")), "one");
  EXPECT_FALSE(shell("7z t -pWrong-pass1 '" + archive.string() + "'"));
  const auto own = commands::decrypt_zip(archive, key, platform::host_file_system());
  ASSERT_EQ(outcome(own), "ok");
  EXPECT_EQ(read_file(fs::path(own.value()) / "Docs/sub/b.txt"), "beta");
  // Without the passphrase a plain extraction refuses the entries.
  EXPECT_TRUE(
      outcome(commands::decompress(archive, at("plain"), platform::host_file_system())).starts_with("Parse error: "));
}

TEST_F(EncryptedZipTest, EntriesAreDeflatedAtTheNormalLevel) {
  std::string text;
  for (int i = 0; i < 2000; ++i) text += "line " + std::to_string(i % 37) + " of a text that compresses\n";
  write_file(at("Docs/a.txt"), text);
  write_file(at("Docs/sub/b.txt"), text);
  ASSERT_EQ(outcome(commands::compress({at("Docs").string()}, at("plain.zip").string(), platform::host_file_system())),
            "ok");
  auto runtime = std::make_shared<runtime::Runtime>(1, 2);
  const auto exported = commands::export_encrypted_zip(std::make_shared<testsupport::RecordingSink>(), runtime,
                                                       platform::shared_host_file_system(), {at("Docs")},
                                                       "Secret-pass9");
  ASSERT_EQ(outcome(exported), "ok");
  runtime->wait_idle();
  for (const fs::path& archive : {at("plain.zip"), fs::path(exported.value().at(0))}) {
    EXPECT_EQ(level_bits(read_file(archive)), std::set<unsigned>{0u}) << archive;
  }
}

TEST_F(EncryptedZipTest, FailedExportRemovesItsArchive) {
  write_file(at("Docs/a.txt"), "alpha");
  write_file(at("Docs/a.txt.more"), "x");
  auto files = std::make_shared<testsupport::FaultFs>();
  files->fail_when(testsupport::Call::OpenRegular, [&](const fs::path& p, const fs::path&) {
    return p.filename() == "a.txt" ? std::error_code(EACCES, std::generic_category()) : std::error_code();
  });
  auto sink = std::make_shared<testsupport::RecordingSink>();
  auto runtime = std::make_shared<runtime::Runtime>(1, 2);
  const auto started = commands::export_encrypted_zip(sink, runtime, files, {at("Docs")}, "Secret-pass9");
  ASSERT_EQ(outcome(started), "ok");
  runtime->wait_idle();
  EXPECT_FALSE(fs::exists(started.value().at(0)));
  const auto events = sink->events();
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back().second.dump(), R"({"error":"IO error: Permission denied","finished":true,"ok":false})");
}

TEST_F(EncryptedZipTest, DecryptsWhat7zMade) {
  write_file(at("src/a.txt"), "alpha");
  write_file(at("src/sub/b.txt"), std::string(20000, 'b'));
  ASSERT_TRUE(shell("cd '" + at("src").string() + "' && 7z a -tzip -mem=AES256 -pRight-key1 '" +
                    at("archive.zip").string() + "' a.txt sub"));
  fs::create_directories(at("archive"));
  fs::create_directories(at("archive (1)"));
  const auto out = commands::decrypt_zip(at("archive.zip"), "Right-key1", platform::host_file_system());
  ASSERT_EQ(outcome(out), "ok");
  EXPECT_EQ(out.value(), at("archive (2)").string());
  EXPECT_EQ(read_file(at("archive (2)/a.txt")), "alpha");
  EXPECT_EQ(read_file(at("archive (2)/sub/b.txt")), std::string(20000, 'b'));

  EXPECT_EQ(outcome(commands::decrypt_zip(at("archive.zip"), "Wrong-key1", platform::host_file_system())),
            "wrong_password");
  EXPECT_FALSE(fs::exists(at("archive (3)")));

  // Check bytes that match (here patched to a wrong passphrase) leave only damage to explain an
  // authentication code that fails: the answer says so and the output folder stays.
  ASSERT_TRUE(python(dir.path(), R"(
import sys, struct, hashlib
data = bytearray(open(sys.argv[1], 'rb').read())
name_len, extra_len = struct.unpack_from('<HH', data, 26)
start = 30 + name_len + extra_len
salt = bytes(data[start:start + 16])
check = hashlib.pbkdf2_hmac('sha1', b'Wrong-key1', salt, 1000, 66)[64:66]
data[start + 16:start + 18] = check
open(sys.argv[2], 'wb').write(data)
)",
                     {at("archive.zip"), at("patched.zip")}));
  EXPECT_EQ(outcome(commands::decrypt_zip(at("patched.zip"), "Wrong-key1", platform::host_file_system())),
            "IO error: the entry is damaged (authentication failed)");
  EXPECT_TRUE(fs::is_empty(at("patched")));

  const auto missing = commands::decrypt_zip(at("none.zip"), "Right-key1", platform::host_file_system());
  EXPECT_TRUE(outcome(missing).starts_with("IO error: ")) << outcome(missing);
  EXPECT_TRUE(fs::is_empty(at("none")));
}

TEST_F(EncryptedZipTest, DecryptsStoredAndBzip2EntriesThat7zMade) {
  // Bytes Deflate cannot shrink (7-Zip stores such files), and plain text.
  std::string noise(30000, '\0');
  std::uint32_t state = 12345;
  for (auto& c : noise) c = static_cast<char>((state = state * 1103515245 + 12345) >> 24);
  write_file(at("src/photo.jpg"), noise);
  write_file(at("src/notes.txt"), std::string(20000, 'n'));
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Copy", "AES256"}, {"BZip2", "AES256"}, {"Copy", "AES128"}, {"Deflate", "AES192"}};
  for (const auto& [method, strength] : cases) {
    const fs::path archive = at(method + strength + ".zip");
    ASSERT_TRUE(shell("cd '" + at("src").string() + "' && 7z a -tzip -mem=" + strength + " -mm=" + method +
                      " -pRight-key1 '" + archive.string() + "' photo.jpg notes.txt"));
    const auto out = commands::decrypt_zip(archive, "Right-key1", platform::host_file_system());
    ASSERT_EQ(outcome(out), "ok") << method << strength;
    EXPECT_EQ(read_file(fs::path(out.value()) / "photo.jpg"), noise) << method << strength;
    EXPECT_EQ(read_file(fs::path(out.value()) / "notes.txt"), std::string(20000, 'n')) << method << strength;
    EXPECT_EQ(outcome(commands::decrypt_zip(archive, "Wrong-key1", platform::host_file_system())), "wrong_password")
        << method << strength;
    EXPECT_FALSE(fs::exists(at(method + strength + " (1)"))) << method << strength;
  }
}

TEST_F(EncryptedZipTest, AContentThatFailsItsCrcIsNotAWrongPassword) {
  // libzip writes the CRC of larger AES entries; here it no longer matches the content.
  testsupport::write_zip(at("crc.zip"), {{.name = "big.txt", .content = std::string(5000, 'x'), .encrypted = true}});
  std::string bytes = read_file(at("crc.zip"));
  bytes[14] ^= 0x01;                                              // the local header's CRC
  bytes[bytes.rfind(std::string("PK\x01\x02", 4)) + 16] ^= 0x01;  // the directory's
  write_file(at("crc.zip"), bytes);
  EXPECT_EQ(outcome(commands::decrypt_zip(at("crc.zip"), "secret", platform::host_file_system())),
            "IO error: CRC error");
  EXPECT_FALSE(fs::exists(at("crc/big.txt")));
  EXPECT_EQ(outcome(commands::decrypt_zip(at("crc.zip"), "secreT", platform::host_file_system())), "wrong_password");
}

TEST_F(EncryptedZipTest, ExportLeavesItsOwnArchiveOutAndSitsBesideTheNamedFolder) {
  write_file(at("Docs/a.txt"), "alpha");
  auto sink = std::make_shared<testsupport::RecordingSink>();
  auto runtime = std::make_shared<runtime::Runtime>(1, 2);
  auto files = platform::shared_host_file_system();
  const std::string key = "Secret-pass9";
  // The file named first puts the archive inside Docs, which the selection then walks.
  const auto inside = commands::export_encrypted_zip(sink, runtime, files, {at("Docs/a.txt"), at("Docs")}, key);
  ASSERT_EQ(outcome(inside), "ok");
  runtime->wait_idle();
  const fs::path archive = inside.value().at(0);
  EXPECT_EQ(archive.parent_path(), at("Docs"));
  const auto out = commands::decrypt_zip(archive, key, platform::host_file_system());
  ASSERT_EQ(outcome(out), "ok");
  EXPECT_EQ(files_below(out.value()), (std::set<std::string>{"a.txt", "Docs/a.txt"}));

  fs::remove(archive);
  const auto beside = commands::export_encrypted_zip(sink, runtime, files, {at("Docs").string() + "/"}, key);
  ASSERT_EQ(outcome(beside), "ok");
  runtime->wait_idle();
  EXPECT_EQ(fs::path(beside.value().at(0)).parent_path(), dir.path());
}

TEST_F(EncryptedZipTest, CommandsAnswerThroughTheTable) {
  write_file(at("Docs/a.txt"), "alpha");
  testsupport::TestServices t;
  const std::string zip = at("Docs.zip");
  EXPECT_EQ(testsupport::answer_tree(
                testsupport::call(t.services, "compress", {{"paths", {at("Docs").string()}}, {"dest", zip}})),
            zip);
  EXPECT_EQ(testsupport::answer_tree(
                testsupport::call(t.services, "decompress", {{"path", zip}, {"destDir", at("Out").string()}})),
            at("Out").string());
  EXPECT_EQ(read_file(at("Out/a.txt")), "alpha");
  const auto weak = testsupport::call(t.services, "export_encrypted_zip",
                                      {{"paths", {at("Docs").string()}}, {"key", "abcdefgh"}});
  ASSERT_FALSE(weak);
  EXPECT_EQ(weak.error(), "pass_too_weak");
  const auto started = testsupport::answer_tree(testsupport::call(
      t.services, "export_encrypted_zip", {{"paths", {at("Docs").string()}}, {"key", "Strong-key7"}}));
  ASSERT_TRUE(started.is_array());
  t.services.runtime->wait_idle();
  const std::string archive = started.at(0).get<std::string>();
  EXPECT_EQ(testsupport::answer_tree(
                testsupport::call(t.services, "decrypt_zip", {{"archive", archive}, {"key", "Strong-key7"}})),
            fs::path(archive).replace_extension().string());
  const auto wrong = testsupport::call(t.services, "decrypt_zip", {{"archive", archive}, {"key", "Wrong-key7"}});
  ASSERT_FALSE(wrong);
  EXPECT_EQ(wrong.error(), "wrong_password");
}

// Bytes that Deflate cannot shrink.
std::string noise(std::size_t size) {
  std::mt19937_64 gen(size);
  std::string out;
  while (out.size() < size) {
    const std::uint64_t word = gen();
    out.append(reinterpret_cast<const char*>(&word), sizeof word);
  }
  out.resize(size);
  return out;
}

std::string lines(std::size_t size) {
  std::string out;
  for (unsigned i = 0; out.size() < size; ++i) out += "entry text " + std::to_string(i % 41) + "\n";
  out.resize(size);
  return out;
}

// Every entry of the archive at `path` in its order: name, content (read back by libzip, its CRC
// checked), method.
struct ReadEntry {
  std::string name;
  std::string content;
  int method = -1;
  bool operator==(const ReadEntry&) const = default;
};
std::vector<ReadEntry> read_entries(const fs::path& path) {
  std::vector<ReadEntry> entries;
  zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, nullptr);
  if (archive == nullptr) return entries;
  for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
    zip_stat_t st;
    zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &st);
    ReadEntry entry{st.name, "", st.comp_method};
    zip_file_t* file = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0);
    char buffer[65536];
    for (zip_int64_t got = 0; file != nullptr && (got = zip_fread(file, buffer, sizeof buffer)) != 0;) {
      if (got < 0) entry.content = "<read failed>";
      if (got < 0) break;
      entry.content.append(buffer, static_cast<std::size_t>(got));
    }
    if (file == nullptr || zip_fclose(file) != 0) entry.content = "<crc or read failed>";
    entries.push_back(std::move(entry));
  }
  zip_discard(archive);
  return entries;
}

// Files of the sizes that matter when contents are deflated ahead in pieces of 1 MiB: empty,
// tiny, one piece exactly, several pieces of text, several of incompressible bytes, and more
// small files than pieces are deflated ahead.
std::vector<std::pair<std::string, std::string>> mixed_files() {
  std::vector<std::pair<std::string, std::string>> files = {
      {"empty", ""},
      {"tiny", "x"},
      {"one-piece.bin", noise(1 << 20)},
      {"text.txt", lines((3 << 20) + 5)},
      {"noise.bin", noise((2 << 20) + 3)},
  };
  for (int i = 0; i < 80; ++i) files.emplace_back("small-" + std::to_string(i), lines(100 + i * 37));
  return files;
}

TEST_F(ZipArchiveTest, ArchivesListEntriesInOrderAndEveryEntryChecks) {
  std::vector<std::string> paths;
  std::vector<ReadEntry> expected;
  for (const auto& [name, content] : mixed_files()) {
    write_file(at("in/" + name), content);
    paths.push_back(at("in/" + name));
    expected.push_back({name, content, ZIP_CM_DEFLATE});
  }
  std::reverse(paths.begin(), paths.end());  // the order given, not the listing's
  std::reverse(expected.begin(), expected.end());
  ASSERT_EQ(outcome(commands::compress(paths, at("plain.zip"), platform::host_file_system())), "ok");
  EXPECT_EQ(read_entries(at("plain.zip")), expected);
  EXPECT_TRUE(shell("unzip -tq '" + at("plain.zip").string() + "'"));
  EXPECT_EQ(level_bits(read_file(at("plain.zip"))), std::set<unsigned>{0u});

  const std::string key = "Secret-pass9";
  const auto exported = commands::build_encrypted_zip(paths, key, at("secret.zip"), testsupport::RecordingSink(),
                                                      platform::host_file_system());
  ASSERT_TRUE(exported) << exported.error();
  EXPECT_TRUE(shell("7z t -p" + key + " '" + at("secret.zip").string() + "'"));
  EXPECT_EQ(level_bits(read_file(at("secret.zip"))), std::set<unsigned>{0u});
  const auto out = commands::decrypt_zip(at("secret.zip"), key, platform::host_file_system());
  ASSERT_EQ(outcome(out), "ok");
  zip_t* secret = zip_open(at("secret.zip").c_str(), ZIP_RDONLY, nullptr);
  ASSERT_NE(secret, nullptr);
  for (std::size_t i = 0; i < expected.size(); ++i) {
    zip_stat_t st;
    zip_stat_index(secret, i, 0, &st);
    EXPECT_EQ(st.name, expected[i].name);
    EXPECT_EQ(st.encryption_method, ZIP_EM_AES_256) << st.name;
    EXPECT_EQ(read_file(fs::path(out.value()) / expected[i].name), expected[i].content) << st.name;
  }
  zip_discard(secret);
}

// A file among others that fails when its content is read for the archive (after its entry was
// added): the answer is the system's text for it, and no archive is left.
TEST_F(ZipArchiveTest, AFileFailingWhileTheArchiveIsWrittenLeavesNoArchive) {
  struct Case {
    const char* what;
    int errnum;  // 0: the file is removed just before it is opened
    const char* answer;
  };
  const Case cases[] = {
      {"cannot be read", EIO, "IO error: Input/output error"},
      {"vanishes", 0, "IO error: No such file or directory"},
  };
  for (const auto& [what, errnum, answer] : cases) {
    const fs::path folder = at(std::string(what) + "/Docs");
    write_file(folder / "a.bin", noise(3 << 20));
    write_file(folder / "m.txt", lines(1000));
    write_file(folder / "z.bin", noise((2 << 20) + 1));
    // The first open adds the entry; the second reads its content.
    auto failing = [errnum] {
      return [errnum, opens = std::make_shared<std::atomic<int>>(0)](const fs::path& p, const fs::path&) {
        if (p.filename() != "m.txt" || ++*opens != 2) return std::error_code();
        if (errnum == 0) fs::remove(p);
        return errnum == 0 ? std::error_code() : std::error_code(errnum, std::generic_category());
      };
    };
    testsupport::FaultFs files;
    files.fail_when(testsupport::Call::OpenRegular, failing());
    const fs::path dest = folder.parent_path() / "out.zip";
    EXPECT_EQ(outcome(commands::compress({folder}, dest, files)), answer) << what;
    EXPECT_FALSE(fs::exists(dest)) << what;
    EXPECT_TRUE(temporaries_in(dest.parent_path()).empty()) << what;

    write_file(folder / "m.txt", lines(1000));
    auto exporting = std::make_shared<testsupport::FaultFs>();
    exporting->fail_when(testsupport::Call::OpenRegular, failing());
    auto sink = std::make_shared<testsupport::RecordingSink>();
    auto runtime = std::make_shared<runtime::Runtime>(1, 2);
    const auto started = commands::export_encrypted_zip(sink, runtime, exporting, {folder}, "Secret-pass9");
    ASSERT_EQ(outcome(started), "ok") << what;
    runtime->wait_idle();
    EXPECT_FALSE(fs::exists(started.value().at(0))) << what;
    const auto events = sink->events();
    ASSERT_FALSE(events.empty()) << what;
    EXPECT_EQ(events.back().second.value("error", ""), answer) << what;
  }
}

// An archive given up while file contents are being read ahead (here a second entry under the
// same name is refused) is removed, and what was being read ends before the command answers.
TEST_F(ZipArchiveTest, AnArchiveGivenUpWhileContentsAreReadAheadIsRemoved) {
  write_file(at("Docs/big.bin"), noise(3 << 20));
  write_file(at("Docs/x.txt"), "in the folder");
  write_file(at("Other/x.txt"), "selected");
  const fs::path dest = at("out.zip");
  std::atomic<bool> reading = false;
  std::atomic<bool> dropped = false;
  auto wait_for = [](const auto& done) {
    for (int i = 0; i < 20000 && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return done();
  };
  std::atomic<int> big_opens = 0;
  std::atomic<int> selected_opens = 0;
  testsupport::FaultFs files;
  files.fail_when(testsupport::Call::OpenRegular, [&](const fs::path& p, const fs::path&) {
    if (p == at("Docs/big.bin") && ++big_opens == 2) {  // its content, read ahead: held until the archive is gone
      reading = true;
      dropped = wait_for([&] { return !fs::exists(dest) && temporaries_in(dir.path()).empty(); });
    }
    // The selected file's entry (after the check before the archive) waits for that read.
    if (p == at("Other/x.txt") && ++selected_opens == 2) wait_for([&] { return reading.load(); });
    return std::error_code();
  });
  const auto answer = commands::compress({at("Docs"), at("Other/x.txt")}, dest, files);
  EXPECT_TRUE(outcome(answer).starts_with("IO error: ")) << outcome(answer);
  EXPECT_TRUE(reading);
  EXPECT_TRUE(dropped);
  EXPECT_FALSE(fs::exists(dest));
}

// The archive is written under a temporary name and renamed over `dest`: a link there is
// replaced, never written through, with or without entries.
TEST_F(ZipArchiveTest, CompressReplacesALinkAtDestNeverItsTarget) {
  write_file(at("full/a.txt"), "alpha");
  fs::create_directories(at("empty"));
  for (const char* folder : {"empty", "full"}) {
    write_file(at("victim.txt"), "not an archive");
    const fs::path dest = at(std::string(folder) + ".zip");
    fs::create_symlink("victim.txt", dest);
    ASSERT_EQ(outcome(commands::compress({at(folder)}, dest, platform::host_file_system())), "ok") << folder;
    EXPECT_EQ(read_file(at("victim.txt")), "not an archive") << folder;
    EXPECT_FALSE(fs::is_symlink(dest)) << folder;
    EXPECT_TRUE(shell("7z t '" + dest.string() + "'")) << folder;
    EXPECT_TRUE(temporaries_in(dir.path()).empty()) << folder;
  }
}

// Request B finishes its archive while request A, to the same `dest`, still writes; A then
// fails (a file vanished) and must not remove what B made.
TEST_F(ZipArchiveTest, AFailedCompressLeavesTheArchiveAnotherOneFinished) {
  write_file(at("big/a.txt"), "alpha");
  write_file(at("big/gone.txt"), "gone");
  write_file(at("small/s.txt"), "small");
  const fs::path dest = at("same.zip");
  testsupport::FaultFs files;
  std::string other;
  files.fail_when(testsupport::Call::OpenRegular, [&](const fs::path& p, const fs::path&) {
    if (p.filename() != "gone.txt") return std::error_code();
    other = outcome(commands::compress({at("small")}, dest, platform::host_file_system()));
    return std::error_code(ENOENT, std::generic_category());
  });
  EXPECT_EQ(outcome(commands::compress({at("big")}, dest, files)), "IO error: No such file or directory");
  ASSERT_EQ(other, "ok");
  ASSERT_EQ(outcome(commands::decompress(dest, at("out"), platform::host_file_system())), "ok");
  EXPECT_EQ(files_below(at("out")), std::set<std::string>{"s.txt"});
  EXPECT_TRUE(temporaries_in(dir.path()).empty());
}

// A compress killed while libzip writes leaves `dest` as it was (nothing where nothing was) and
// only a hidden temporary, which the next write of the same archive removes; temporaries of
// other archives, a temporary another writer holds, a link and other hidden files stay.
TEST_F(ZipArchiveTest, AKilledCompressLeavesDestAsItWasAndTheNextWriteRemovesItsTemporary) {
  write_file(at("photos/empty.txt"), "");
  write_file(at("kept.zip"), "older");
  for (const char* dest : {"new.zip", "kept.zip"}) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      testsupport::FaultFs files;
      int opens = 0;
      // The first open adds the entry; the second is libzip reading it into the archive.
      files.fail_when(testsupport::Call::OpenRegular, [&](const fs::path& p, const fs::path&) {
        if (p.filename() == "empty.txt" && ++opens == 2) ::kill(::getpid(), SIGKILL);
        return std::error_code();
      });
      (void)commands::compress({at("photos")}, at(dest), files);
      _exit(0);  // not reached
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << dest;
  }
  EXPECT_FALSE(fs::exists(at("new.zip")));
  EXPECT_EQ(read_file(at("kept.zip")), "older");
  EXPECT_EQ(temporaries_in(dir.path()).size(), 2u);
  // The next write of new.zip removed what its killed write left, and only that.
  ASSERT_EQ(outcome(commands::compress({at("photos")}, at("new.zip"), platform::host_file_system())), "ok");
  const auto left = temporaries_in(dir.path());
  EXPECT_EQ(names_in(dir.path()).size(), 3u + left.size());
  ASSERT_EQ(left.size(), 1u);
  EXPECT_TRUE(left.begin()->starts_with(".kept.zip.sorvanta-")) << *left.begin();

  write_file(at(".next.zip.sorvanta-Ab12Cd"), "another writer's");
  const int held = ::open(at(".next.zip.sorvanta-Ab12Cd").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  fs::create_symlink("kept.zip", at(".next.zip.sorvanta-Ef34Gh"));
  write_file(at(".notes.txt"), "hidden");
  ASSERT_EQ(outcome(commands::compress({at("photos")}, at("next.zip"), platform::host_file_system())), "ok");
  ::close(held);
  EXPECT_EQ(names_in(dir.path()),
            (std::set<std::string>{"photos", "kept.zip", "new.zip", "next.zip", ".next.zip.sorvanta-Ab12Cd",
                                   ".next.zip.sorvanta-Ef34Gh", ".notes.txt", *left.begin()}));
  EXPECT_EQ(read_file(at("kept.zip")), "older");
}

// Entries whose data overlap expand one stored entry many times: refused before anything is
// written. Here ten records name one entry, and one record names a whole entry stored inside
// another's data.
TEST_F(ZipArchiveTest, RefusesEntriesWhoseDataOverlap) {
  ASSERT_TRUE(python(dir.path(), R"(
import io, sys, struct, zipfile
def records(data):
    at = data.find(b'PK\x01\x02')
    while at >= 0:
        yield at
        at = data.find(b'PK\x01\x02', at + 4)
with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_STORED) as z:
    for i in range(10):
        z.writestr('copy%d.bin' % i, bytes(4096))
data = bytearray(open(sys.argv[1], 'rb').read())
for at in records(data):
    struct.pack_into('<I', data, at + 42, 0)
open(sys.argv[1], 'wb').write(data)

inner = io.BytesIO()
with zipfile.ZipFile(inner, 'w', zipfile.ZIP_STORED) as z:
    z.writestr('b.txt', b'hidden inside')
inner = inner.getvalue()
inner_central = inner.find(b'PK\x01\x02')
with zipfile.ZipFile(sys.argv[2], 'w', zipfile.ZIP_STORED) as z:
    z.writestr('a.bin', inner[:inner_central])
    z.writestr('b.txt', b'hidden inside')
data = bytearray(open(sys.argv[2], 'rb').read())
a_data = 30 + len('a.bin')
second = list(records(data))[1]
struct.pack_into('<I', data, second + 42, a_data)
open(sys.argv[2], 'wb').write(data)
)",
                     {at("same.zip"), at("inside.zip")}));
  for (const char* archive : {"same.zip", "inside.zip"}) {
    EXPECT_EQ(outcome(commands::decompress(at(archive), at("dest"), platform::host_file_system())),
              "IO error: the archive has entries whose data overlap")
        << archive;
    EXPECT_FALSE(fs::exists(at("dest"))) << archive;
  }
}

// Compressing a folder into an archive inside it leaves the archive out, the one being written
// and the older one it replaces.
TEST_F(ZipArchiveTest, CompressLeavesItsOwnArchiveOutOfTheFolder) {
  write_file(at("photos/a.txt"), "alpha");
  const fs::path dest = at("photos/photos.zip");
  for (const char* round : {"new", "replacing"}) {
    ASSERT_EQ(outcome(commands::compress({at("photos")}, dest, platform::host_file_system())), "ok") << round;
    EXPECT_EQ(read_entries(dest), (std::vector<ReadEntry>{{"a.txt", "alpha", ZIP_CM_DEFLATE}})) << round;
  }
}

// Check bytes that match and an authentication code that does not mean damage, not a wrong
// passphrase: the answer says so and what was extracted before stays.
TEST_F(EncryptedZipTest, ADamagedEntryIsNotAWrongPasswordAndKeepsWhatWasExtracted) {
  testsupport::write_zip(at("two.zip"), {{.name = "first.txt", .content = "first whole", .encrypted = true},
                                         {.name = "second.txt", .content = lines(5000), .encrypted = true}});
  const std::string whole = read_file(at("two.zip"));
  const std::size_t second = whole.find(std::string("PK\x03\x04", 4), 4);
  const std::size_t central = whole.find(std::string("PK\x01\x02", 4));
  ASSERT_NE(second, std::string::npos);
  const auto u16 = [&](std::size_t at) {
    return std::size_t(std::uint8_t(whole[at])) | std::size_t(std::uint8_t(whole[at + 1])) << 8;
  };
  const std::size_t data = second + 30 + u16(second + 26) + u16(second + 28);
  const std::pair<const char*, std::size_t> damages[] = {
      {"the encrypted data", data + 16 + 2 + 40},
      {"the authentication code", central - 1},
  };
  for (const auto& [what, offset] : damages) {
    std::string bytes = whole;
    bytes[offset] ^= 0x20;
    write_file(at("damaged.zip"), bytes);
    fs::remove_all(at("damaged"));
    EXPECT_EQ(outcome(commands::decrypt_zip(at("damaged.zip"), "secret", platform::host_file_system())),
              "IO error: the entry is damaged (authentication failed)")
        << what;
    EXPECT_EQ(files_below(at("damaged")), std::set<std::string>{"first.txt"}) << what;
    EXPECT_EQ(read_file(at("damaged/first.txt")), "first whole") << what;
  }
  EXPECT_EQ(outcome(commands::decrypt_zip(at("two.zip"), "secreT", platform::host_file_system())), "wrong_password");
  EXPECT_FALSE(fs::exists(at("two")));
}

// The directory checked before libzip opens an archive is the one libzip reads: the ZIP64 end
// record when a locator stands before the end record, and only when the two agree; where
// libzip could choose between end records, the one that names entries (libzip extracts nothing
// from an empty one), and the archive is refused when two do. Each bomb names one stored entry
// three times; sound archives still open.
TEST_F(ZipArchiveTest, ChecksTheDirectoryLibzipReads) {
  const SharedEntry bomb = shared_entry(3, std::string(64, 'z'));
  const SharedEntry one = shared_entry(1, "one entry");
  const std::uint64_t bomb_end = bomb.local.size() + bomb.directory.size();
  const std::uint64_t one_end = one.local.size() + one.directory.size();
  auto zip64 = [](const SharedEntry& e, std::uint64_t directory_end) {
    return e.local + e.directory + zip64_end_records(directory_end, e.records, e.directory.size(), e.local.size());
  };
  struct Case {
    const char* what;
    std::string bytes;
    std::string answer;
  };
  const Case cases[] = {
      {"ZIP64 records behind an end record naming an empty directory", zip64(bomb, bomb_end) + end_record(0, 0, 0),
       "Parse error: the archive's end record and its ZIP64 end record disagree"},
      {"ZIP64 records behind an end record of all ones", zip64(bomb, bomb_end) + end_record(0xFFFF, ~0u, ~0u),
       "IO error: the archive has entries whose data overlap"},
      {"the bomb's end record followed by one naming an empty directory",
       bomb.local + bomb.directory + end_record(3, bomb.directory.size(), bomb.local.size()) + end_record(0, 0, 0),
       "IO error: the archive has entries whose data overlap"},
      {"the bomb's end record followed by one naming the same directory",
       bomb.local + bomb.directory + end_record(3, bomb.directory.size(), bomb.local.size()) +
           end_record(3, bomb.directory.size(), bomb.local.size()),
       "Parse error: the archive has more than one end of central directory record"},
      {"an empty archive stored as the last entry",
       shared_entry(1, end_record(0, 0, 0)).local + shared_entry(1, end_record(0, 0, 0)).directory +
           end_record(1, 51, 57),
       "ok"},
      {"ZIP64 records behind an end record of all ones, one entry", zip64(one, one_end) + end_record(0xFFFF, ~0u, ~0u),
       "ok"},
      {"ZIP64 records behind an end record of the same values",
       zip64(one, one_end) + end_record(1, one.directory.size(), one.local.size()), "ok"},
  };
  for (const auto& [what, bytes, answer] : cases) {
    write_file(at("archive.zip"), bytes);
    fs::remove_all(at("dest"));
    EXPECT_EQ(outcome(commands::decompress(at("archive.zip"), at("dest"), platform::host_file_system())), answer)
        << what;
    // Extracted whole, or nothing made at all.
    EXPECT_EQ(fs::is_regular_file(at("dest/copy0")), answer == "ok") << what;
    EXPECT_EQ(fs::exists(at("dest")), answer == "ok") << what;
  }
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kUnderAsan = true;
#else
constexpr bool kUnderAsan = false;
#endif

// Lets this process's address space grow by at most `room` bytes beyond what it holds.
bool bound_address_space(std::uint64_t room) {
  std::ifstream status("/proc/self/status");
  std::uint64_t held_kib = 0;
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("VmSize:")) held_kib = std::stoull(line.substr(7));
  }
  const rlimit bound{held_kib * 1024 + room, held_kib * 1024 + room};
  return held_kib != 0 && setrlimit(RLIMIT_AS, &bound) == 0;
}

// Runs `body` in a child process whose address space may grow by at most `room` bytes (not
// under ASan, which reserves far more and stops a huge allocation itself); true when the child
// ends normally and `body` answered true without throwing.
bool in_bounded_child(std::uint64_t room, const std::function<bool()>& body) {
  const pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    if (!kUnderAsan && !bound_address_space(room)) _exit(3);
    bool passed = false;
    try {
      passed = body();
    } catch (...) {  // never back into the test runner from the child
    }
    _exit(passed ? 0 : 1);
  }
  int status = 0;
  return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// An end record naming a directory far larger than the file is refused before anything is
// read, with memory bounded to a fraction of what the directory names.
TEST_F(ZipArchiveTest, ADirectoryLargerThanTheFileIsRefusedWithoutMemoryForIt) {
  const std::string refused = "the archive's central directory lies past its end record";
  const std::pair<const char*, std::string> cases[] = {
      {"huge.zip", end_record(0, 0xF0000000, 0)},                                                         // 22 bytes
      {"huge64.zip", zip64_end_records(0, 0, std::uint64_t{1} << 40, 0) + end_record(0xFFFF, ~0u, ~0u)},  // 98 bytes
  };
  for (const auto& [name, bytes] : cases) {
    write_file(at(name), bytes);
    std::string answers;
    const bool bounded = in_bounded_child(std::uint64_t{256} << 20, [&] {
      const auto plain = commands::decompress(at(name), at("dest"), platform::host_file_system());
      const auto secret = commands::decrypt_zip(at(name), "Secret-pass9", platform::host_file_system());
      return outcome(plain) == "Parse error: " + refused && outcome(secret) == "IO error: " + refused &&
             !fs::exists(at("dest"));
    });
    EXPECT_TRUE(bounded) << name;
  }
}

// A passphrase holding a NUL byte would write an archive that can never be opened (the reader
// takes the passphrase up to the NUL): refused at export and at decryption, before anything is
// made.
TEST_F(EncryptedZipTest, APassphraseHoldingANulByteIsRefused) {
  write_file(at("Docs/a.txt"), "alpha");
  const std::string key = std::string("Correct-Horse-9\0ZZZ", 19);
  const std::string refused = "the passphrase contains a NUL byte";
  auto sink = std::make_shared<testsupport::RecordingSink>();
  auto runtime = std::make_shared<runtime::Runtime>(1, 2);
  auto files = std::make_shared<testsupport::FaultFs>();
  EXPECT_EQ(outcome(commands::export_encrypted_zip(sink, runtime, files, {at("Docs")}, key)), refused);
  const auto built = commands::build_encrypted_zip({at("Docs")}, key, at("built.zip"), *sink, *files);
  EXPECT_EQ(built ? "ok" : built.error(), refused);
  runtime->wait_idle();
  EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"Docs"});
  testsupport::write_zip(at("secret.zip"), {{.name = "a.txt", .content = "alpha", .encrypted = true}});
  EXPECT_EQ(outcome(commands::decrypt_zip(at("secret.zip"), key, *files)), refused);
  EXPECT_FALSE(fs::exists(at("secret")));
}

// Names of the writers' hidden temporaries are left out of a folder's walk: one another
// request is writing (held under its lock) is never packed, nor a user's own file of that form.
TEST_F(ZipArchiveTest, CompressLeavesOtherWritesTemporariesOut) {
  write_file(at("sel/a.txt"), "alpha");
  write_file(at("sel/.sel.zip.sorvanta-wzYTxp"), "another request's archive");
  write_file(at("sel/.notes.txt.sorvanta-abc123"), "a user's own");
  const int held = ::open(at("sel/.sel.zip.sorvanta-wzYTxp").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  const std::string key = "Secret-pass9";
  ASSERT_TRUE(commands::build_encrypted_zip({at("sel")}, key, at("secret.zip"), testsupport::RecordingSink(),
                                            platform::host_file_system()));
  ASSERT_EQ(outcome(commands::compress({at("sel")}, at("sel/sel.zip"), platform::host_file_system())), "ok");
  ::close(held);
  EXPECT_EQ(read_entries(at("sel/sel.zip")), (std::vector<ReadEntry>{{"a.txt", "alpha", ZIP_CM_DEFLATE}}));
  const auto out = commands::decrypt_zip(at("secret.zip"), key, platform::host_file_system());
  ASSERT_EQ(outcome(out), "ok");
  EXPECT_EQ(files_below(out.value()), std::set<std::string>{"sel/a.txt"});
  EXPECT_TRUE(fs::exists(at("sel/.notes.txt.sorvanta-abc123")));
}

}  // namespace
