// ZIP archives end to end: round trips, hostile archives, entries made by other tools, and the
// passphrase-protected export and extraction (read back and made by 7z).
#include <cstdlib>
#include <fstream>
#include <memory>

#include <gtest/gtest.h>
#include <lzma.h>
#include <zlib.h>
#include <zstd.h>

#include "commands/zip/compress.h"
#include "commands/zip/decrypt_zip.h"
#include "commands/zip/encrypted_export.h"
#include "commands/zip/passphrase.h"
#include "runtime/runtime.h"
#include "support/dispatch.h"
#include "support/fault_fs.h"
#include "support/temp_home.h"

namespace {

namespace fs = std::filesystem;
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

// A one-entry archive holding `stored` bytes under ZIP method `method`, written by hand.
std::string one_entry_zip(const std::string& name, std::uint16_t method, const std::string& content,
                          const std::string& stored) {
  std::string out;
  auto u16 = [&](std::uint32_t v) { out += char(v & 0xFF), out += char((v >> 8) & 0xFF); };
  auto u32 = [&](std::uint32_t v) { u16(v & 0xFFFF), u16(v >> 16); };
  const auto crc = static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(content.data()), content.size()));
  auto common_fields = [&] {
    u16(63), u16(0), u16(method), u16(0), u16(0x21), u32(crc), u32(stored.size()), u32(content.size());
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
  const std::string zip = at("out.zip");
  ASSERT_EQ(outcome(commands::compress({at("Photos"), at("notes.txt"), at("missing")}, zip)), "ok");
  const auto out = commands::decompress(zip, at("x/y"));
  ASSERT_EQ(outcome(out), "ok");
  EXPECT_EQ(out.value(), at("x/y").string());
  EXPECT_EQ(read_file(at("x/y/a.jpg")), "jpeg");
  EXPECT_EQ(read_file(at("x/y/trip/b.jpg")), "trip");
  EXPECT_EQ(read_file(at("x/y/caf\xEF\xBF\xBD.txt")), "latin1 name");
  EXPECT_EQ(read_file(at("x/y/notes.txt")), std::string(100000, 'n'));
  EXPECT_FALSE(fs::exists(at("x/y/Photos")));
}

TEST_F(ZipArchiveTest, CompressRefusals) {
  EXPECT_EQ(outcome(commands::compress({}, at("a.zip"))), "No files selected");
  write_file(at("a.txt"), "a");
  write_file(at("sub/a.txt"), "b");
  const auto twice = commands::compress({at("a.txt"), at("sub/a.txt")}, at("dup.zip"));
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
  const auto out = commands::decompress(at("plain.zip"), at("dest"));
  EXPECT_TRUE(outcome(out).starts_with("Parse error: ")) << outcome(out);
  EXPECT_FALSE(fs::exists(at("dest")));
  EXPECT_TRUE(outcome(commands::decompress(at("none.zip"), at("dest"))).starts_with("IO error: "));
}

TEST_F(ZipArchiveTest, HostileNamesAreSkipped) {
  const std::string outside = at("outside").string();
  ASSERT_TRUE(python(dir.path(), R"(
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], 'w') as z:
    for name in ['../evil.txt', '/' + sys.argv[2] + '/abs.txt', 'a/../../evil2.txt', '..\\evil3.txt',
                 'C:/evil4.txt', 'ok/../fine.txt', 'deep/ok.txt']:
        z.writestr(zipfile.ZipInfo(name), b'payload')
)", {at("h.zip"), outside}));
  ASSERT_EQ(outcome(commands::decompress(at("h.zip"), at("d/e"))), "ok");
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
)", {at("l.zip"), at("outside")}));
  const auto out = commands::decompress(at("l.zip"), at("dest"));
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
)", {at("huge.zip"), at("bomb.zip")}));
  const commands::ExtractLimits limits{.ratio_floor = 1 << 20};
  for (const char* archive : {"huge.zip", "bomb.zip"}) {
    const auto out = commands::decompress(at(archive), at("dest"), platform::host_file_system(), limits);
    EXPECT_TRUE(outcome(out).starts_with("Parse error: the archive would expand")) << archive << outcome(out);
    EXPECT_FALSE(fs::exists(at("dest")));
  }
  const commands::ExtractLimits few{.max_entries = 0};
  EXPECT_TRUE(outcome(commands::decompress(at("bomb.zip"), at("dest"), platform::host_file_system(), few))
                  .starts_with("Parse error: the archive holds more than"));
}

TEST_F(ZipArchiveTest, ReadsEntriesOfOtherMethods) {
  const std::string text = "The quick brown fox jumps over the lazy dog. " + std::string(5000, 'q');
  write_file(at("src.txt"), text);
  ASSERT_TRUE(python(dir.path(), R"(
import sys, zipfile
for path, method in [(sys.argv[2], zipfile.ZIP_BZIP2), (sys.argv[3], zipfile.ZIP_LZMA)]:
    with zipfile.ZipFile(path, 'w', method) as z:
        z.write(sys.argv[1], 'entry.txt')
)", {at("src.txt"), at("bzip2.zip"), at("lzma.zip")}));
  write_file(at("zstd.zip"), one_entry_zip("entry.txt", 93, text, zstd_bytes(text)));
  write_file(at("xz.zip"), one_entry_zip("entry.txt", 95, text, xz_bytes(text)));
  for (const char* name : {"bzip2", "lzma", "zstd", "xz"}) {
    const fs::path out = at(std::string("out-") + name);
    ASSERT_EQ(outcome(commands::decompress(at(std::string(name) + ".zip"), out)), "ok") << name;
    EXPECT_EQ(read_file(out / "entry.txt"), text) << name;
  }
  // Damaged stored bytes fail the entry and leave no file behind.
  std::string broken = zstd_bytes(text);
  broken[broken.size() / 2] ^= 0x55;
  write_file(at("bad.zip"), one_entry_zip("entry.txt", 93, text, broken));
  EXPECT_TRUE(outcome(commands::decompress(at("bad.zip"), at("out-bad"))).starts_with("Parse error: "));
  EXPECT_FALSE(fs::exists(at("out-bad/entry.txt")));
}

TEST(PassphraseStrength, Codes) {
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
      {"abcdefg", "pass_too_short"},
      {"abcdefgh", "pass_too_weak"},
      {"abcdefg1", std::nullopt},
      {"ABCDEFGh", std::nullopt},
      {"\xE6\xBC\xA2\xE5\xAD\x97\xE6\xBC\xA2\xE5\xAD\x97\xE6\xBC\xA2\xE5\xAD\x97\xE6\xBC\xA2\xE5\xAD\x97", "pass_too_weak"},
      {"\xE6\xBC\xA2\xE5\xAD\x97\xE6\xBC\xA2\xE5\xAD\x97\xE6\xBC\xA2\xE5\xAD\x97\xE6\xBC\xA2\xE5\xAD\x97" "1!", std::nullopt},
      {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", "pass_too_short"},  // 8 bytes, 4 characters
  };
  for (const auto& [pass, code] : cases) EXPECT_EQ(commands::check_passphrase_strength(pass), code) << pass;
}

class EncryptedZipTest : public ZipArchiveTest {};

TEST_F(EncryptedZipTest, ExportIsReadBackBy7z) {
  write_file(at("Docs/a.txt"), "alpha");
  write_file(at("Docs/sub/b.txt"), "beta");
  write_file(at("single.txt"), "one");
  auto handle = std::make_shared<testsupport::RecordingHandle>();
  auto runtime = std::make_shared<app::Runtime>(1, 2);
  auto files = platform::shared_host_file_system();
  const std::string key = "Secret-pass9";
  EXPECT_EQ(outcome(commands::export_encrypted_zip(handle, runtime, files, {at("Docs"), at("single.txt")}, "short")),
            "pass_too_short");
  EXPECT_EQ(outcome(commands::export_encrypted_zip(handle, runtime, files, {at("gone")}, key)), "No files selected");
  const auto first = commands::export_encrypted_zip(handle, runtime, files, {at("gone"), at("Docs"), at("single.txt")}, key);
  const auto second = commands::export_encrypted_zip(handle, runtime, files, {at("Docs")}, key);
  ASSERT_EQ(outcome(first), "ok");
  ASSERT_EQ(outcome(second), "ok");
  runtime->wait_idle();
  const fs::path archive = first.value().at(0);
  EXPECT_EQ(archive.parent_path(), dir.path());
  EXPECT_NE(first.value(), second.value());  // the same second never shares a name
  const auto events = handle->events_copy();
  ASSERT_EQ(events.size(), 4u);
  std::set<std::string> finals;
  for (const auto& [name, payload] : events) {
    EXPECT_EQ(name, "enc-zip-progress");
    if (payload.contains("finished")) finals.insert(payload.dump());
  }
  EXPECT_TRUE(finals.count(R"({"finished":true,"name":")" + archive.filename().string() + R"(","ok":true})"));
  EXPECT_TRUE(std::any_of(events.begin(), events.end(), [](const auto& e) { return e.second.dump() == R"({"done":5,"total":5})"; }));

  ASSERT_TRUE(shell("7z x -y -p" + key + " -o'" + at("seven").string() + "' '" + archive.string() + "'"));
  EXPECT_EQ(read_file(at("seven/Docs/a.txt")), "alpha");
  EXPECT_EQ(read_file(at("seven/Docs/sub/b.txt")), "beta");
  EXPECT_EQ(read_file(at("seven/single.txt")), "one");
  EXPECT_FALSE(shell("7z t -pWrong-pass1 '" + archive.string() + "'"));
  const auto own = commands::decrypt_zip(archive, key);
  ASSERT_EQ(outcome(own), "ok");
  EXPECT_EQ(read_file(fs::path(own.value()) / "Docs/sub/b.txt"), "beta");
  // Without the passphrase a plain extraction refuses the entries.
  EXPECT_TRUE(outcome(commands::decompress(archive, at("plain"))).starts_with("Parse error: "));
}

TEST_F(EncryptedZipTest, FailedExportRemovesItsArchive) {
  write_file(at("Docs/a.txt"), "alpha");
  write_file(at("Docs/a.txt.more"), "x");
  auto files = std::make_shared<testsupport::FaultFs>();
  files->fail_when(testsupport::Call::OpenRegular, [&](const fs::path& p, const fs::path&) {
    return p.filename() == "a.txt" ? std::error_code(EACCES, std::generic_category()) : std::error_code();
  });
  auto handle = std::make_shared<testsupport::RecordingHandle>();
  auto runtime = std::make_shared<app::Runtime>(1, 2);
  const auto started = commands::export_encrypted_zip(handle, runtime, files, {at("Docs")}, "Secret-pass9");
  ASSERT_EQ(outcome(started), "ok");
  runtime->wait_idle();
  EXPECT_FALSE(fs::exists(started.value().at(0)));
  const auto events = handle->events_copy();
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
  const auto out = commands::decrypt_zip(at("archive.zip"), "Right-key1");
  ASSERT_EQ(outcome(out), "ok");
  EXPECT_EQ(out.value(), at("archive (2)").string());
  EXPECT_EQ(read_file(at("archive (2)/a.txt")), "alpha");
  EXPECT_EQ(read_file(at("archive (2)/sub/b.txt")), std::string(20000, 'b'));

  EXPECT_EQ(outcome(commands::decrypt_zip(at("archive.zip"), "Wrong-key1")), "wrong_password");
  EXPECT_FALSE(fs::exists(at("archive (3)")));

  // A wrong passphrase whose quick check matches (the stored check bytes patched to it) still
  // ends as "wrong_password" with nothing left behind.
  ASSERT_TRUE(python(dir.path(), R"(
import sys, struct, hashlib
data = bytearray(open(sys.argv[1], 'rb').read())
name_len, extra_len = struct.unpack_from('<HH', data, 26)
start = 30 + name_len + extra_len
salt = bytes(data[start:start + 16])
check = hashlib.pbkdf2_hmac('sha1', b'Wrong-key1', salt, 1000, 66)[64:66]
data[start + 16:start + 18] = check
open(sys.argv[2], 'wb').write(data)
)", {at("archive.zip"), at("patched.zip")}));
  EXPECT_EQ(outcome(commands::decrypt_zip(at("patched.zip"), "Wrong-key1")), "wrong_password");
  EXPECT_FALSE(fs::exists(at("patched")));

  const auto missing = commands::decrypt_zip(at("none.zip"), "Right-key1");
  EXPECT_TRUE(outcome(missing).starts_with("IO error: ")) << outcome(missing);
  EXPECT_TRUE(fs::is_empty(at("none")));
}

TEST_F(EncryptedZipTest, CommandsAnswerThroughTheTable) {
  write_file(at("Docs/a.txt"), "alpha");
  testsupport::TestServices t;
  const std::string zip = at("Docs.zip");
  EXPECT_EQ(testsupport::answer_tree(testsupport::call(t.services, "compress", {{"paths", {at("Docs").string()}}, {"dest", zip}})),
            zip);
  EXPECT_EQ(testsupport::answer_tree(
                testsupport::call(t.services, "decompress", {{"path", zip}, {"destDir", at("Out").string()}})),
            at("Out").string());
  EXPECT_EQ(read_file(at("Out/a.txt")), "alpha");
  const auto weak = testsupport::call(t.services, "export_encrypted_zip", {{"paths", {at("Docs").string()}}, {"key", "abcdefgh"}});
  ASSERT_FALSE(weak);
  EXPECT_EQ(weak.error(), "pass_too_weak");
  const auto started = testsupport::answer_tree(
      testsupport::call(t.services, "export_encrypted_zip", {{"paths", {at("Docs").string()}}, {"key", "Strong-key7"}}));
  ASSERT_TRUE(started.is_array());
  t.services.runtime->wait_idle();
  const std::string archive = started.at(0).get<std::string>();
  EXPECT_EQ(testsupport::answer_tree(testsupport::call(t.services, "decrypt_zip", {{"archive", archive}, {"key", "Strong-key7"}})),
            fs::path(archive).replace_extension().string());
  const auto wrong = testsupport::call(t.services, "decrypt_zip", {{"archive", archive}, {"key", "Wrong-key7"}});
  ASSERT_FALSE(wrong);
  EXPECT_EQ(wrong.error(), "wrong_password");
}

}  // namespace
