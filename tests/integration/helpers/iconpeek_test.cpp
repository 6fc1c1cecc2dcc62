// iconpeek as the main program runs it: an n × n RGBA PNG on standard output, or a
// non-zero status with nothing there.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/child.h"
#include "support/temp_home.h"

namespace {

// The two literals are joined at compile time, so SORVANTA_BIN_DIR has to be a string literal and
// not a variable.
const std::string kIconpeek = SORVANTA_BIN_DIR "/iconpeek";

// Puts the program's own path in front, so tests pass only the arguments that follow it. Standard
// input is empty.
testsupport::ChildResult iconpeek(std::vector<std::string> args) {
  args.insert(args.begin(), kIconpeek);
  return testsupport::run_child(args, "");
}

// The fields of the IHDR chunk that the tests compare; read_png fills them only when the file
// passes its checks.
struct PngShape {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  int bit_depth = 0;
  int color_type = 0;
};

// Reads four bytes, most significant first, as PNG stores its integers: 00 00 00 30 gives 48.
// There is no bounds check, so the caller must know that at + 4 lies within the string.
std::uint32_t big_endian(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  // Without the cast a byte of 0x80 or more could be negative as a char, and its sign extension
  // would overwrite the bits already collected.
  for (std::size_t i = 0; i < 4; ++i) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

// The header of a whole PNG file: it starts with the signature and IHDR and ends with IEND.
testing::AssertionResult read_png(const std::string& png, PngShape& shape) {
  const std::string signature("\x89PNG\r\n\x1a\n", 8);
  // The length is given because the text begins with zero bytes, at which the plain constructor
  // would stop. The twelve bytes are a zero chunk length, the type and the checksum.
  const std::string iend("\0\0\0\0IEND\xae\x42\x60\x82", 12);
  // The smallest frame is 45 bytes: the signature of 8, an IHDR chunk of 4 + 4 + 13 + 4 = 25 and
  // an IEND chunk of 12. Passing this check keeps the fixed offsets below, up to 25, in range.
  if (png.size() < 8 + 25 + 12) return testing::AssertionFailure() << "too short: " << png.size();
  if (png.compare(0, 8, signature) != 0) return testing::AssertionFailure() << "no PNG signature";
  if (png.compare(12, 4, "IHDR") != 0) return testing::AssertionFailure() << "no IHDR first";
  if (png.compare(png.size() - 12, 12, iend) != 0) return testing::AssertionFailure() << "IEND is not last";
  // The IHDR data starts at byte 16, after the signature, chunk length and type: width at 16,
  // height at 20, then one byte each for bit depth and colour type.
  shape = {big_endian(png, 16), big_endian(png, 20), static_cast<unsigned char>(png[24]),
           static_cast<unsigned char>(png[25])};
  return testing::AssertionSuccess();
}

TEST(Iconpeek, DrawsASquareRgbaPngOfTheRequestedSize) {
  testsupport::TempDir dir;
  testsupport::write_file(dir.path() / "notes.txt", "hello\n");
  testsupport::write_file(dir.path() / "app.desktop",
                          "[Desktop Entry]\nType=Application\nName=App\nExec=true\nIcon=folder\n");
  // Nothing ever writes to this FIFO, so a helper that opened it for reading in the usual way
  // would wait forever instead of drawing an icon.
  ASSERT_EQ(::mkfifo((dir.path() / "pipe").c_str(), 0600), 0);
  std::filesystem::create_symlink(dir.path() / "nowhere.txt", dir.path() / "dangling");
  // `size` is the argument as typed and `edge` the pixels expected from it. Text that does not
  // start as a number, including " 48" with its space, gives the default of 32, and "48.5" loses
  // its fraction. Paths that do not exist still get an icon, and 1 and 1024 are the smallest and
  // largest edges drawn.
  const struct {
    std::string path;
    std::string size;
    std::uint32_t edge;
  } cases[] = {
      {(dir.path() / "pipe").string(), "32", 32},
      {(dir.path() / "dangling").string(), "32", 32},
      {dir.path().string(), "48", 48},
      {"/", "64", 64},
      {(dir.path() / "notes.txt").string(), "32", 32},
      {(dir.path() / "app.desktop").string(), "16", 16},
      {(dir.path() / "gone.pdf").string(), "32", 32},
      {"/no/such/place/without-extension", "24", 24},
      {dir.path().string(), "abc", 32},
      {dir.path().string(), "", 32},
      {dir.path().string(), " 48", 32},
      {dir.path().string(), "48.5", 48},
      {dir.path().string(), "1", 1},
      {dir.path().string(), "1024", 1024},
  };
  for (const auto& c : cases) {
    const auto r = iconpeek({c.path, c.size});
    const std::string label = c.path + " @ '" + c.size + "'";
    ASSERT_EQ(r.exit_status, 0) << label << ": " << r.err;
    EXPECT_EQ(r.err, "") << label;
    PngShape shape;
    ASSERT_TRUE(read_png(r.out, shape)) << label;
    EXPECT_EQ(shape.width, c.edge) << label;
    EXPECT_EQ(shape.height, c.edge) << label;
    EXPECT_EQ(shape.bit_depth, 8) << label;
    EXPECT_EQ(shape.color_type, 6) << label;  // RGBA
  }
}

// Unlike "abc", which falls back to 32, these do read as numbers but give no edge from 1 to 1024,
// so they fail: 0.5 leaves no whole pixel and 1025 is one too many.
TEST(Iconpeek, UnusableSizesFailWithoutOutput) {
  for (const char* size : {"0", "0.5", "-5", "nan", "inf", "1025", "1e300", "-0.5"}) {
    const auto r = iconpeek({"/", size});
    EXPECT_NE(r.exit_status, 0) << size;
    EXPECT_EQ(r.out, "") << size;
    EXPECT_NE(r.err, "") << size;
  }
}

// An empty size argument gets the default, but leaving the argument out is an error.
TEST(Iconpeek, TooFewArgumentsFailWithoutOutput) {
  for (const auto& args : {std::vector<std::string>{}, std::vector<std::string>{"/"}}) {
    const auto r = iconpeek(args);
    EXPECT_NE(r.exit_status, 0);
    EXPECT_EQ(r.out, "");
  }
}

TEST(Iconpeek, FolderAndTextFileIconsDiffer) {
  testsupport::TempDir dir;
  testsupport::write_file(dir.path() / "a.txt", "x");
  const auto folder = iconpeek({dir.path().string(), "48"});
  const auto text = iconpeek({(dir.path() / "a.txt").string(), "48"});
  // Both runs must have succeeded before the outputs are compared, since the empty output of a
  // failed run would also differ from a real icon. With the same size for both, the difference
  // lies in the picture.
  ASSERT_EQ(folder.exit_status, 0);
  ASSERT_EQ(text.exit_status, 0);
  EXPECT_NE(folder.out, text.out);
}

}  // namespace
