/*
 * Checks that frontend files embedded in Brotli form are found by URL path, decompressed and given
 * a MIME type. The fixture compresses two texts, cuts one stream short, and builds a resolver over
 * the three entries that the tests then query.
 */
#include "shell_core/asset_resolver.h"

#include <brotli/encode.h>
#include <gtest/gtest.h>

namespace shell_core {
namespace {

std::string compress(const std::string& data) {
  std::string out(BrotliEncoderMaxCompressedSize(data.size()) + 16, '\0');
  // On entry size is the room in the buffer; the encoder replaces it with the bytes written, which
  // the resize below relies on.
  size_t size = out.size();
  EXPECT_TRUE(BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, data.size(),
                                    reinterpret_cast<const uint8_t*>(data.data()), &size,
                                    reinterpret_cast<uint8_t*>(out.data())));
  out.resize(size);
  return out;
}

class AssetResolverTest : public testing::Test {
 protected:
  const std::string html = "<!doctype html><div id=root></div>";
  // 200014 bytes that shrink to very little, so the output is many times larger than its input.
  const std::string script = [] {
    std::string text(200000, 'x');
    text.append("console.log(1)");
    return text;
  }();
  const std::string html_z = compress(html);
  const std::string script_z = compress(script);
  const std::string broken = html_z.substr(0, html_z.size() / 2);
  // Members are initialised in the order of declaration, so the texts come before their compressed
  // forms, and those before this table and the resolver.
  const EmbeddedAsset assets[3] = {
      {"/index.html", html_z}, {"/assets/index-abc.js", script_z}, {"/broken.css", broken}};
  AssetResolver resolver{EmbeddedFrontend{assets, {}}};
};

TEST_F(AssetResolverTest, ServesDecompressedFilesByUrlPath) {
  // An empty path and a lone slash both mean the index page; query and fragment are dropped before
  // the lookup.
  const std::pair<const char*, const char*> index_paths[] = {{"", "/index.html"},
                                                             {"/", "/index.html"},
                                                             {"/index.html", "/index.html"},
                                                             {"/index.html?x=1#top", "/index.html"}};
  for (const auto& [url, key] : index_paths) {
    auto asset = resolver.get(url);
    ASSERT_TRUE(asset) << url;
    EXPECT_EQ(asset->path, key);
    EXPECT_EQ(asset->bytes, html);
    EXPECT_EQ(asset->mime_type, "text/html");
  }
  auto js = resolver.get("/assets/index-abc.js");
  ASSERT_TRUE(js);
  EXPECT_EQ(js->bytes, script);
  EXPECT_EQ(js->mime_type, "text/javascript");
}

TEST_F(AssetResolverTest, MissingAndCorruptFilesAreNotServed) {
  EXPECT_FALSE(resolver.get("/assets/other.js"));
  // The path is looked up as written: dot segments are not resolved, although the index page
  // exists.
  EXPECT_FALSE(resolver.get("/assets/../index.html"));
  EXPECT_FALSE(resolver.get("/broken.css"));
  EXPECT_FALSE(brotli_decompress("not brotli at all"));
}

TEST(AssetMime, ByExtension) {
  EXPECT_EQ(mime_for_asset_path("/assets/index-a.css"), "text/css");
  EXPECT_EQ(mime_for_asset_path("/a.svg"), "image/svg+xml");
  // The dot here belongs to a directory, so it starts no extension.
  EXPECT_EQ(mime_for_asset_path("/assets.d/noext"), "application/octet-stream");
}

}  // namespace
}  // namespace shell_core
