// Deflating ahead of the archive writer: pieces joined in order are each file's Deflate stream,
// with its CRC and size, however the files are cut and however far ahead the window reaches.
#include "commands/zip/deflate_ahead.h"

#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <zlib.h>

#include "support/fault_fs.h"
#include "support/temp_home.h"
#include "support/winzip_aes_reference.h"

namespace {

namespace fs = std::filesystem;
using testsupport::TempDir;
using testsupport::write_file;

// Files are added to a DeflateAhead, taken back piece by piece and joined, and the result is
// checked with zlib's inflate and crc32 or against a one-shot encryption. take_entry plays the
// archive writer: it takes the pieces of one entry in order, and the tests go through the entries
// in the order they were added. Pieces of 4096 bytes let small files span several of them, and the
// larger files have more pieces than the window, so deflating must go on while pieces are being
// taken.
constexpr std::size_t kPiece = 4096;
constexpr std::size_t kWindow = 3;

// The size is the seed, so the bytes are the same on each run and a failure can be repeated.
std::string random_bytes(std::size_t size) {
  std::mt19937 gen(static_cast<unsigned>(size));
  std::string out(size, '\0');
  for (auto& c : out) c = static_cast<char>(gen());
  return out;
}

// The text repeats after 97 lines, which is 1736 bytes, so a full piece holds more than two rounds
// of it and deflates well. The last line is cut to reach the exact size.
std::string text_bytes(std::size_t size) {
  std::string out;
  for (unsigned i = 0; out.size() < size; ++i) out += "line " + std::to_string(i % 97) + " of a text\n";
  out.resize(size);
  return out;
}

// Raw Deflate data inflated; "<bad stream>" when it is not one whole stream.
std::string inflate_raw(const std::string& data) {
  z_stream z{};
  // Negative window bits mean raw Deflate, without the zlib header and checksum, as a ZIP entry
  // stores it.
  inflateInit2(&z, -MAX_WBITS);
  std::string out;
  std::vector<unsigned char> buffer(1 << 16);
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  int code = Z_OK;
  // Ends at the end of the stream or at an error. Input that is cut short ends it too, because
  // inflate gives Z_BUF_ERROR once it can make no progress.
  while (code == Z_OK) {
    z.next_out = buffer.data();
    z.avail_out = static_cast<uInt>(buffer.size());
    code = inflate(&z, Z_NO_FLUSH);
    out.append(reinterpret_cast<char*>(buffer.data()), buffer.size() - z.avail_out);
  }
  // Both halves matter: a piece that closed the stream too early would give Z_STREAM_END with
  // input left over.
  const bool whole = code == Z_STREAM_END && z.avail_in == 0;
  inflateEnd(&z);
  return whole ? out : "<bad stream>";
}

std::uint32_t crc_of(const std::string& bytes) {
  return static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), bytes.size()));
}

// One entry as the writer sees it: its pieces joined, their CRCs combined, the bytes read.
struct Taken {
  std::string data;
  std::vector<std::size_t> ends;  // where each piece ends in `data`
  // Zero is the CRC of no bytes, so combining the first piece with it gives that piece's own CRC.
  std::uint32_t crc = 0;
  std::uint64_t read = 0;
  std::error_code error;
};

// `size` must be the one given to add, even if the file has changed since, because it sets how
// many pieces are asked for. Stops at the first piece that is missing or failed; a missing one is
// marked no_message, to tell it from an error of the file.
Taken take_entry(commands::DeflateAhead& ahead, std::size_t entry, std::uint64_t size) {
  Taken taken;
  for (std::size_t i = 0; i < ahead.piece_count(size); ++i) {
    auto piece = ahead.take(entry);
    if (!piece) {
      taken.error = std::make_error_code(std::errc::no_message);
      break;
    }
    if (piece->error) {
      taken.error = piece->error;
      break;
    }
    taken.data.append(piece->data.begin(), piece->data.end());
    taken.ends.push_back(taken.data.size());
    // crc32_combine needs the length of the second part before compression, hence piece->read and
    // not the size of its data.
    taken.crc = static_cast<std::uint32_t>(crc32_combine(taken.crc, piece->crc, static_cast<z_off_t>(piece->read)));
    taken.read += piece->read;
  }
  return taken;
}

using Files = std::vector<std::pair<const char*, std::string>>;

// The sizes lie at and around the cuts: 4096 bytes fill one piece and 4097 run into a second. The
// long text has 40977 bytes, ten full pieces and 17 bytes; the random one has 20485, five full
// pieces and 5 bytes.
Files mixed_files() {
  return {
      {"one byte", "x"},
      {"exactly one piece", text_bytes(kPiece)},
      {"one piece and a byte", text_bytes(kPiece + 1)},
      {"more pieces than the window, text", text_bytes(kPiece * (kWindow + 7) + 17)},
      {"more pieces than the window, incompressible", random_bytes(kPiece * (kWindow + 2) + 5)},
      {"after a large one", "tail"},
  };
}

// The file names are the indexes, which are also the entry numbers that take expects, so `ahead`
// must have no entries yet.
void add_all(commands::DeflateAhead& ahead, const fs::path& dir, const Files& files) {
  for (std::size_t i = 0; i < files.size(); ++i) {
    write_file(dir / std::to_string(i), files[i].second);
    ahead.add(dir / std::to_string(i), files[i].second.size(), platform::host_file_system());
  }
}

TEST(DeflateAhead, PiecesJoinedInOrderAreEachFilesStream) {
  const Files files = mixed_files();
  TempDir dir("sorvanta-deflate-ahead");
  platform::FileSystem& host = platform::host_file_system();
  commands::DeflateAhead ahead(kPiece, kWindow);
  for (std::size_t i = 0; i < files.size(); ++i) {
    write_file(dir.path() / std::to_string(i), files[i].second);
    // Nothing is taken until all the files are added, so add must return even when more pieces are
    // due than the window holds.
    EXPECT_EQ(ahead.add(dir.path() / std::to_string(i), files[i].second.size(), host), i);
  }
  for (std::size_t i = 0; i < files.size(); ++i) {
    const auto& [what, content] = files[i];
    const Taken taken = take_entry(ahead, i, content.size());
    EXPECT_FALSE(taken.error) << what;
    EXPECT_EQ(inflate_raw(taken.data), content) << what;
    EXPECT_EQ(taken.crc, crc_of(content)) << what;
    EXPECT_EQ(taken.read, content.size()) << what;
  }
  EXPECT_EQ(ahead.take(files.size() - 1), nullptr);  // each piece is given once
}

// Encrypted pieces joined are the salt, the check bytes, the file's Deflate stream encrypted at
// once and its code, though the pieces end inside a block of the key stream.
TEST(DeflateAhead, EncryptedPiecesJoinedAreEachFilesStreamEncryptedAtOnce) {
  const std::string key = "Piece-key-7";
  const Files files = mixed_files();
  TempDir dir("sorvanta-deflate-ahead");
  // Gives the Deflate data that the encrypted entries must contain; the comparison rests on both
  // objects cutting and deflating the files alike.
  commands::DeflateAhead plain(kPiece, kWindow);
  commands::DeflateAhead sealed(kPiece, kWindow, key);
  add_all(plain, dir.path() / "plain", files);
  add_all(sealed, dir.path() / "sealed", files);
  bool cut_inside_a_block = false;
  for (std::size_t i = 0; i < files.size(); ++i) {
    const auto& [what, content] = files[i];
    const Taken deflated = take_entry(plain, i, content.size());
    const Taken taken = take_entry(sealed, i, content.size());
    ASSERT_FALSE(taken.error) << what;
    // 28 bytes are the 16 of the salt, the 2 check bytes and the 10 of the code at the end: what
    // an entry holds besides its data.
    ASSERT_GE(taken.data.size(), 28u) << what;
    // The salt is not known beforehand, so it is read from the output and handed to the reference.
    EXPECT_EQ(taken.data, testsupport::winzip_aes256_stored(key, taken.data.substr(0, 16), deflated.data)) << what;
    EXPECT_EQ(taken.crc, crc_of(content)) << what;
    EXPECT_EQ(taken.read, content.size()) << what;
    // The encrypted data starts after 18 bytes, so a piece that ends at 1000 stops 982 % 16 = 6
    // bytes into a block. The last piece is left out, as its end is that of the entry.
    for (std::size_t k = 0; k + 1 < taken.ends.size(); ++k) cut_inside_a_block |= (taken.ends[k] - 18) % 16 != 0;
  }
  // Checks the test itself: if each piece ended on a block's edge, carrying the key stream over
  // from piece to piece would not be tried.
  EXPECT_TRUE(cut_inside_a_block);
}

TEST(DeflateAhead, AFileThatShrankGivesWhatItHolds) {
  TempDir dir("sorvanta-deflate-ahead");
  const std::string content = text_bytes(kPiece + kPiece / 2);
  write_file(dir.path() / "short", content);
  write_file(dir.path() / "next", "next");
  commands::DeflateAhead ahead(kPiece, kWindow);
  // 16384 bytes are announced but the file holds 6144, so pieces that start past its end must add
  // no content and the stream must still end properly.
  const std::uint64_t added_size = 4 * kPiece;  // as it was when added
  ahead.add(dir.path() / "short", added_size, platform::host_file_system());
  ahead.add(dir.path() / "next", 4, platform::host_file_system());
  const Taken taken = take_entry(ahead, 0, added_size);
  EXPECT_EQ(inflate_raw(taken.data), content);
  EXPECT_EQ(taken.crc, crc_of(content));
  EXPECT_EQ(taken.read, content.size());
  EXPECT_EQ(inflate_raw(take_entry(ahead, 1, 4).data), "next");
}

TEST(DeflateAhead, AFileThatCannotBeOpenedGivesItsErrorAndTheOthersGoOn) {
  TempDir dir("sorvanta-deflate-ahead");
  const std::vector<std::string> contents = {text_bytes(3 * kPiece), text_bytes(2 * kPiece + 3), "last"};
  testsupport::FaultFs files;
  // Only the middle file fails to open, so the entries before and after it can both be seen to
  // come out whole.
  files.fail_when(testsupport::Call::OpenRegular, [](const fs::path& path, const fs::path&) {
    return path.filename() == "1" ? std::error_code(EIO, std::generic_category()) : std::error_code();
  });
  commands::DeflateAhead ahead(kPiece, kWindow);
  for (std::size_t i = 0; i < contents.size(); ++i) {
    write_file(dir.path() / std::to_string(i), contents[i]);
    ahead.add(dir.path() / std::to_string(i), contents[i].size(), files);
  }
  EXPECT_EQ(inflate_raw(take_entry(ahead, 0, contents[0].size()).data), contents[0]);
  // Entry 1 has 8195 bytes and thus more than one piece, but only the first is taken before entry
  // 2 is asked for.
  const auto failed = ahead.take(1);
  ASSERT_NE(failed, nullptr);
  EXPECT_EQ(failed->error, std::error_code(EIO, std::generic_category()));
  EXPECT_TRUE(failed->data.empty());
  // The writer gives up on the failed entry; the rest of its pieces are dropped.
  EXPECT_EQ(inflate_raw(take_entry(ahead, 2, contents[2].size()).data), "last");
}

}  // namespace
