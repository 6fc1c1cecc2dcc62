/*
 * Checks minisign signatures over update content, with key and signature passed as Base64 of whole
 * minisign files. A helper parses the key, then the signature, then feeds the content to a check
 * and returns "ok" or the first error, which lets a table compare plain strings. One test alters
 * signatures made by the test support code; the other runs the installed minisign program, so the
 * two sides are not judged only by the project's own signer.
 */
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "common/base64.h"
#include "support/child.h"
#include "support/minisign_maker.h"
#include "support/temp_home.h"
#include "updater/minisign.h"

namespace {

using testsupport::MinisignKeys;

// Verifies `content` against a signature and key given as settings carry them.
std::string verify_minisigned(const std::string& content, const std::string& signature, const std::string& key) {
  // The key is parsed first, so its error hides any fault in the signature.
  auto pk = updater::parse_public_key(key);
  if (!pk) return pk.error();
  auto sig = updater::parse_signature(signature);
  if (!sig) return sig.error();
  updater::SignatureCheck check;
  // Feeding two pieces shows that the result does not depend on how the content is split; a
  // download arrives in pieces too.
  check.update(content.substr(0, content.size() / 2));
  check.update(content.substr(content.size() / 2));
  auto done = check.finish(pk.value(), sig.value());
  return done ? "ok" : done.error();
}

// A signature file's Base64 with one of its lines replaced.
std::string signature_with_line(const std::string& signature, std::size_t line, const std::string& text) {
  // Callers must pass valid Base64, since `value()` is taken without a check.
  const std::string file = common::base64_decode(signature).value();
  std::vector<std::string> lines;
  std::size_t start = 0;
  // Only lines ended by a line break are collected, and each gets its break back when the file is
  // rebuilt.
  for (std::size_t end; (end = file.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(file.substr(start, end - start));
  }
  // Lines count from zero: 2 is the trusted comment and 3 the global signature. A line that does
  // not exist throws.
  lines.at(line) = text;
  std::string out;
  for (const auto& l : lines) out += l + "\n";
  return testsupport::to_base64(out);
}

TEST(UpdaterMinisign, SignatureChecksRefuseEveryAlteration) {
  const MinisignKeys keys = testsupport::make_minisign_keys();
  MinisignKeys same_id_other_key = testsupport::make_minisign_keys();
  // With the id copied, this signer passes the id comparison, so only the cryptographic check can
  // refuse it.
  same_id_other_key.key_id = keys.key_id;
  const MinisignKeys other = testsupport::make_minisign_keys();
  const std::string content = "new program\x7f\x00 bytes";
  const std::string good = keys.sign(content);
  // The signer's id comes first, the configured one second.
  const std::string wrong_id = fmt::format("the update is signed with key {}, not with the configured key {}",
                                           updater::key_id_text(other.key_id), updater::key_id_text(keys.key_id));
  // Each case departs from the good one in a single respect, so the expected message shows which
  // check refused it. For the altered trusted comment the content's own signature still holds;
  // only the global signature, which covers that comment, can reveal the change.
  struct Case {
    const char* name;
    std::string content, signature, key, expected;
  } cases[] = {
      {"good", content, good, keys.public_key_setting(), "ok"},
      {"tampered content", content + "!", good, keys.public_key_setting(),
       "the update's signature does not match its content"},
      {"truncated content", content.substr(0, 5), good, keys.public_key_setting(),
       "the update's signature does not match its content"},
      {"other key id", content, other.sign(content), keys.public_key_setting(), wrong_id},
      {"same key id, other key", content, same_id_other_key.sign(content), keys.public_key_setting(),
       "the update's signature does not match its content"},
      {"altered trusted comment", content, signature_with_line(good, 2, "trusted comment: timestamp:1\tfile:pkg"),
       keys.public_key_setting(), "the update signature's trusted comment does not verify"},
      {"legacy unhashed signature", content, keys.sign(content, "c", "Ed"), keys.public_key_setting(),
       "the update signature is not prehashed (ED); other forms are not accepted"},
      {"signature not Base64", content, "%%%", keys.public_key_setting(), "the update signature is not Base64"},
      {"signature without global line", content, signature_with_line(good, 3, ""), keys.public_key_setting(),
       "the update signature's global signature is malformed"},
      {"key not Base64", content, good, "not base64!", "the update public key is not Base64"},
      {"key not a key file", content, good, testsupport::to_base64("hello"),
       "the update public key is not a minisign public key"},
  };
  for (const auto& c : cases) EXPECT_EQ(verify_minisigned(c.content, c.signature, c.key), c.expected) << c.name;
}

// Keys and signatures of the minisign tool itself read and verify the same way.
TEST(UpdaterMinisign, AgreesWithTheMinisignTool) {
  testsupport::TempDir dir;
  const auto pub = dir.path() / "key.pub", sec = dir.path() / "key.sec", file = dir.path() / "pkg";
  const std::string content(100000, 'z');
  testsupport::write_file(file, content);
  // -W creates the secret key without a password, so neither command has to prompt for one.
  auto made = testsupport::run_child({"/usr/bin/minisign", "-G", "-W", "-p", pub.string(), "-s", sec.string()}, "");
  ASSERT_EQ(made.exit_status, 0) << made.err;
  // Without an output name the tool writes the signature next to the file, as pkg.minisig.
  auto signed_ = testsupport::run_child(
      {"/usr/bin/minisign", "-S", "-s", sec.string(), "-m", file.string(), "-t", "timestamp:1\tfile:pkg"}, "");
  ASSERT_EQ(signed_.exit_status, 0) << signed_.err;
  // The tool's files are text already, but settings carry the whole file encoded once more.
  const std::string key = testsupport::to_base64(testsupport::read_file(pub));
  const std::string signature = testsupport::to_base64(testsupport::read_file(dir.path() / "pkg.minisig"));
  EXPECT_EQ(verify_minisigned(content, signature, key), "ok");
  // The refusal shows that the "ok" above depends on the content.
  EXPECT_EQ(verify_minisigned(content + "x", signature, key), "the update's signature does not match its content");
}

}  // namespace
