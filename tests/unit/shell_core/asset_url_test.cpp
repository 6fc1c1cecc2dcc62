/*
 * Checks the translation between asset URLs and file paths in both directions. Decoding gives a
 * path or an error text; encoding escapes the slashes too, so that a whole path travels as one
 * segment, and decoding its result gives the path back.
 */
#include "shell_core/asset_url.h"

#include <gtest/gtest.h>

namespace shell_core {
namespace {

TEST(AssetUrl, DecodesThePagesFormAndThePlainForm) {
  // Query and fragment are cut off before the escapes are decoded, so %3F and %23 stay in the file
  // name as a question mark and a hash.
  const std::pair<const char*, const char*> cases[] = {
      {"asset://localhost/%2Fhome%2Fme%2Fa%20b.png", "/home/me/a b.png"},
      {"asset://localhost/%2Fhome%2Fme%2F%E5%9B%BE.jpg", "/home/me/\xE5\x9B\xBE.jpg"},
      {"asset://localhost/home/me/a.png", "/home/me/a.png"},
      {"asset://localhost/%2Fv%2Fclip.mp4?t=3#x", "/v/clip.mp4"},
      {"asset://localhost/%2Fodd%3Fname%23.png", "/odd?name#.png"},
  };
  for (const auto& [uri, path] : cases) {
    SCOPED_TRACE(uri);
    auto decoded = asset_path_from_uri(uri);
    ASSERT_TRUE(decoded) << decoded.error();
    EXPECT_EQ(decoded.value(), std::filesystem::path(path));
  }
}

TEST(AssetUrl, RefusesWhatCannotNameAFile) {
  // An escaped zero byte is refused like a broken escape.
  const std::pair<const char*, const char*> cases[] = {
      {"sorvanta://localhost/index.html", "not a local-file URL"},
      {"asset://evil.example/%2Fetc%2Fpasswd", "bad host evil.example"},
      {"asset://localhost", "path must be absolute"},
      {"asset://localhost/", "path must be absolute"},
      {"asset://localhost/%2", "bad escape"},
      {"asset://localhost/%zz", "bad escape"},
      {"asset://localhost/%2Fa%00b", "bad escape"},
  };
  for (const auto& [uri, text] : cases) {
    SCOPED_TRACE(uri);
    auto decoded = asset_path_from_uri(uri);
    ASSERT_FALSE(decoded);
    EXPECT_EQ(decoded.error(), text);
  }
}

TEST(AssetUrl, RoundTripsThroughThePagesEncoding) {
  const std::filesystem::path path = "/home/me/Fotos & Clips/100% \xE5\x9B\xBE (1).png";
  const auto uri = asset_uri_for_path(path);
  // Compares the start only; the round trip below covers the rest.
  EXPECT_EQ(uri.rfind("asset://localhost/%2Fhome%2Fme%2FFotos%20%26%20Clips%2F100%25%20", 0), 0u) << uri;
  EXPECT_EQ(asset_path_from_uri(uri).value(), path);
}

}  // namespace
}  // namespace shell_core
