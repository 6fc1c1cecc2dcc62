// An encrypted archive whose entries the pool encrypted is, byte for byte, the one libzip gives
// when it encrypts the same Deflate data itself, but for each entry's salt; and with the salt
// the stored bytes are those of a one-shot encryption. 7z and `decrypt_zip` read it back.
#include "commands/zip/zip_writer.h"

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <zip.h>

#include "commands/zip/decrypt_zip.h"
#include "support/temp_home.h"
#include "support/winzip_aes_reference.h"

namespace {

namespace fs = std::filesystem;
using testsupport::read_file;
using testsupport::TempDir;
using testsupport::write_file;

// ZipWriter packs the same tree twice, encrypted and plain, and libzip encrypts the plain
// archive's Deflate data into a third. The encrypted archive is compared with libzip's entry by
// entry, and then as a whole once libzip's stored bytes have been put in place of its own. Entries
// are matched by index, so all three archives need the same entries in the same order. The last
// test lets 7z and decrypt_zip read the encrypted archive.
const std::string kKey = "Writer-key-42";

// The fixed seed gives the same bytes on each run, and Deflate finds next to nothing to shorten in
// them.
std::string noise_bytes(std::size_t size) {
  std::mt19937 gen(11);
  std::string out(size, '\0');
  for (auto& c : out) c = static_cast<char>(gen());
  return out;
}

std::string entry_lines(std::size_t size) {
  std::string out;
  // The factor scatters the numbers, so neighbouring lines differ while the text still deflates
  // well: i = 1 gives 828 and i = 2 gives 643.
  for (unsigned i = 0; out.size() < size; ++i) out += "entry line " + std::to_string(i * 7919 % 1013) + " text\n";
  out.resize(size);
  return out;
}

// Files of one piece, of several (the last cut anywhere) and an empty one, and a folder.
const std::vector<std::pair<std::string, std::string>>& tree() {
  // Static, so the contents are built once and the reference stays valid. text.log has 2.5 MiB and
  // 333 bytes, noise.bin 1.5 MiB and 7 bytes.
  static const std::vector<std::pair<std::string, std::string>> files = {
      {"small.txt", "a few bytes"},
      {"text.log", entry_lines((std::size_t{5} << 19) + 333)},
      {"noise.bin", noise_bytes((std::size_t{3} << 19) + 7)},
      {"empty", ""},
      {"tail.txt", entry_lines(70000)},
  };
  return files;
}

void write_archive(const fs::path& src, const fs::path& dest, const std::string& passphrase) {
  auto writer = commands::ZipWriter::create(dest, platform::host_file_system(), passphrase);
  ASSERT_TRUE(writer);
  // The folder goes in first and the files follow in the order of tree(), so an index means the
  // same entry in each archive made here.
  ASSERT_TRUE(writer.value().add_folder("folder/"));
  for (const auto& [name, content] : tree()) {
    ASSERT_TRUE(writer.value().add_file(src / name, name, platform::host_file_system()));
  }
  ASSERT_TRUE(writer.value().finish());
}

// The entries of `plain` added anew to `dest` as they are stored (Deflate), the files encrypted
// by libzip, dated as in `dated`.
void encrypt_by_libzip(const fs::path& plain, const fs::path& dated, const fs::path& dest) {
  zip_t* source = zip_open(plain.c_str(), ZIP_RDONLY, nullptr);
  zip_t* dates = zip_open(dated.c_str(), ZIP_RDONLY, nullptr);
  zip_t* archive = zip_open(dest.c_str(), ZIP_CREATE | ZIP_EXCL, nullptr);
  ASSERT_NE(source, nullptr);
  ASSERT_NE(dates, nullptr);
  ASSERT_NE(archive, nullptr);
  for (zip_uint64_t i = 0; i < static_cast<zip_uint64_t>(zip_get_num_entries(source, 0)); ++i) {
    const std::string name = zip_get_name(source, i, 0);
    // A folder's name ends in a slash; it has no data to copy and is not encrypted.
    const bool folder = name.back() == '/';
    // ZIP_FL_COMPRESSED hands over the Deflate bytes as they are stored, so libzip encrypts the
    // very bytes that ZipWriter made and does not deflate anew. The length -1 means up to the end.
    zip_source_t* data = folder ? nullptr : zip_source_zip(archive, source, i, ZIP_FL_COMPRESSED, 0, -1);
    const zip_int64_t at = folder ? zip_dir_add(archive, name.c_str(), ZIP_FL_ENC_UTF_8)
                                  : zip_file_add(archive, name.c_str(), data, ZIP_FL_ENC_UTF_8);
    ASSERT_GE(at, 0) << name;
    zip_stat_t st;
    ASSERT_EQ(zip_stat_index(dates, i, 0, &st), 0);
    // The times stand in the headers, which are compared byte for byte in the end, so they come
    // from the archive that is compared.
    ASSERT_EQ(zip_file_set_mtime(archive, static_cast<zip_uint64_t>(at), st.mtime, 0), 0);
    if (!folder) {
      ASSERT_EQ(zip_file_set_encryption(archive, static_cast<zip_uint64_t>(at), ZIP_EM_AES_256, kKey.c_str()), 0);
    }
  }
  // libzip reads the sources, encrypts and writes only here, so `source` must stay open until this
  // call is done.
  ASSERT_EQ(zip_close(archive), 0);
  zip_discard(dates);
  zip_discard(source);
}

TEST(ZipWriterAes, ArchiveIsLibzipsButForTheSaltsAndEntriesAreEncryptedAtOnce) {
  TempDir dir("sorvanta-writer-aes");
  for (const auto& [name, content] : tree()) write_file(dir.path() / "src" / name, content);
  write_archive(dir.path() / "src", dir.path() / "ours.zip", kKey);
  write_archive(dir.path() / "src", dir.path() / "plain.zip", "");
  encrypt_by_libzip(dir.path() / "plain.zip", dir.path() / "ours.zip", dir.path() / "libzip.zip");

  std::string ours = read_file(dir.path() / "ours.zip");
  const std::string reference = read_file(dir.path() / "libzip.zip");
  const std::string plain = read_file(dir.path() / "plain.zip");
  const auto regions = testsupport::stored_regions(ours);
  const auto reference_regions = testsupport::stored_regions(reference);
  const auto plain_regions = testsupport::stored_regions(plain);
  // One region for each file and one for the folder.
  ASSERT_EQ(regions.size(), tree().size() + 1);
  ASSERT_EQ(reference_regions.size(), regions.size());
  for (std::size_t i = 0; i < regions.size(); ++i) {
    const auto& region = regions[i];
    ASSERT_EQ(region.name, reference_regions[i].name);
    // Equal offsets and sizes are required before the replacement below: it then leaves the length
    // of `ours` as it is, and the offsets of later regions stay right.
    ASSERT_EQ(region.offset, reference_regions[i].offset) << region.name;
    ASSERT_EQ(region.size, reference_regions[i].size) << region.name;
    if (region.size == 0) continue;  // the folder
    const std::string stored = ours.substr(region.offset, region.size);
    // The plain archive has offsets and sizes of its own, as its entries lack the bytes that
    // encryption adds.
    const std::string deflated = plain.substr(plain_regions[i].offset, plain_regions[i].size);
    // The first 16 bytes are this entry's salt; given the salt and the key, only one result is
    // possible.
    EXPECT_EQ(stored, testsupport::winzip_aes256_stored(kKey, stored.substr(0, 16), deflated)) << region.name;
    // The reference encryption is libzip's, for libzip's own salt.
    const std::string theirs = reference.substr(region.offset, region.size);
    EXPECT_EQ(theirs, testsupport::winzip_aes256_stored(kKey, theirs.substr(0, 16), deflated)) << region.name;
    // With libzip's bytes in place the salts no longer differ, so whatever still does lies outside
    // the stored data.
    ours.replace(region.offset, region.size, theirs);
  }
  // Compared with == inside EXPECT_TRUE, so a failure does not print megabytes of binary data.
  EXPECT_TRUE(ours == reference);  // every header and the central directory
}

TEST(ZipWriterAes, SevenZipAndDecryptZipReadTheArchiveBack) {
  TempDir dir("sorvanta-writer-aes");
  for (const auto& [name, content] : tree()) write_file(dir.path() / "src" / name, content);
  const fs::path archive = dir.path() / "ours.zip";
  write_archive(dir.path() / "src", archive, kKey);
  // 7z decrypts and checks each entry without writing it out, and exits with 0 only when it finds
  // no error.
  EXPECT_EQ(std::system(("7z t -p" + kKey + " '" + archive.string() + "' >/dev/null").c_str()), 0);
  auto extracted = commands::decrypt_zip(archive.string(), kKey, platform::host_file_system());
  ASSERT_TRUE(extracted) << extracted.error().to_string();
  // decrypt_zip gives the folder it extracted to, where each file must lie under its entry name,
  // the empty one included.
  for (const auto& [name, content] : tree()) {
    EXPECT_TRUE(read_file(fs::path(extracted.value()) / name) == content) << name;
  }
}

}  // namespace
