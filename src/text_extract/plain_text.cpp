#include "text_extract/plain_text.h"

#include <memory>

#include <unicode/ucnv.h>
#include <unicode/ucsdet.h>
#include <unicode/unistr.h>

#include "common/text.h"
#include "common/utf8.h"
#include "platform/file_read.h"

namespace text_extract {
namespace {

// Below this the detector's guess is not trusted and the bytes stay lossy UTF-8.
constexpr std::int32_t kMinConfidence = 30;

std::string_view strip_prefix(std::string_view bytes, std::string_view prefix) { return bytes.substr(prefix.size()); }

// Bytes in the named ICU charset, as UTF-8 (ICU substitutes what does not map).
std::optional<std::string> convert(std::string_view bytes, const char* charset) {
  const icu::UnicodeString text(bytes.data(), static_cast<std::int32_t>(bytes.size()), charset);
  if (text.isBogus()) return std::nullopt;
  std::string out;
  text.toUTF8String(out);
  return out;
}

// True when every sequence is valid UTF-8, leaving aside a character cut by the read limit.
bool is_utf8_but_for_a_cut_end(std::string_view bytes) {
  if (common::is_valid_utf8(bytes)) return true;
  for (std::size_t cut = 1; cut <= 3 && cut <= bytes.size(); ++cut) {
    if (common::is_valid_utf8(bytes.substr(0, bytes.size() - cut))) {
      const auto lead = static_cast<unsigned char>(bytes[bytes.size() - cut]);
      return lead >= 0xC2 && lead <= 0xF4;
    }
  }
  return false;
}

// What the UTF-8 sequences of some bytes are.
struct Utf8Tally {
  std::size_t sequences = 0;    // characters and invalid sequences
  std::size_t multibyte = 0;    // valid characters of two bytes or more
  std::size_t invalid = 0;      // invalid sequences
  std::size_t replacement = 0;  // U+FFFD characters
};

Utf8Tally tally_utf8(std::string_view bytes) {
  Utf8Tally tally;
  for (std::size_t i = 0; i < bytes.size(); ++tally.sequences) {
    const common::utf8::Step s = common::utf8::step(bytes, i, common::utf8::Invalid::ReplaceSubpart);
    if (!s.valid) {
      ++tally.invalid;
    } else if (s.length > 1) {
      ++tally.multibyte;
      if (s.value == 0xFFFD) ++tally.replacement;
    }
    i += s.length;
  }
  return tally;
}

// UTF-8 with a few damaged bytes: valid multi-byte characters outnumber invalid sequences
// ten to one (the detector's own rule), so it stays UTF-8 rather than become another charset.
bool is_mostly_utf8(std::string_view bytes) {
  const Utf8Tally tally = tally_utf8(bytes);
  return tally.multibyte > tally.invalid * 10;
}

struct DetectorCloser {
  void operator()(UCharsetDetector* d) const { ucsdet_close(d); }
};

// The legacy charset the detector names with enough confidence, other than UTF-8.
std::optional<std::string> detected_charset(std::string_view bytes) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<UCharsetDetector, DetectorCloser> detector(ucsdet_open(&status));
  if (U_FAILURE(status)) return std::nullopt;
  ucsdet_setText(detector.get(), bytes.data(), static_cast<std::int32_t>(bytes.size()), &status);
  const UCharsetMatch* match = ucsdet_detect(detector.get(), &status);
  if (U_FAILURE(status) || match == nullptr) return std::nullopt;
  const std::int32_t confidence = ucsdet_getConfidence(match, &status);
  const char* name = ucsdet_getName(match, &status);
  if (U_FAILURE(status) || name == nullptr || confidence < kMinConfidence) return std::nullopt;
  const std::string charset = name;
  if (charset == "UTF-8") return std::nullopt;
  return charset;
}

bool has_utf16_mark(std::string_view bytes) { return bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF"); }

// More than a third of the characters of decoded text are U+FFFD.
bool mostly_replaced(std::string_view text) {
  const Utf8Tally tally = tally_utf8(text);
  return tally.replacement * 3 > tally.sequences;
}

}  // namespace

std::string decode_text_bytes(std::string_view bytes) {
  if (bytes.starts_with("\xEF\xBB\xBF")) return common::lossy_utf8(strip_prefix(bytes, "\xEF\xBB\xBF"));
  if (bytes.starts_with("\xFF\xFE")) return convert(strip_prefix(bytes, "\xFF\xFE"), "UTF-16LE").value_or("");
  if (bytes.starts_with("\xFE\xFF")) return convert(strip_prefix(bytes, "\xFE\xFF"), "UTF-16BE").value_or("");
  if (!is_utf8_but_for_a_cut_end(bytes) && !is_mostly_utf8(bytes)) {
    if (const auto charset = detected_charset(bytes)) {
      if (auto text = convert(bytes, charset->c_str())) return std::move(*text);
    }
  }
  return common::lossy_utf8(bytes);
}

std::optional<std::string> decode_text_unless_binary(std::string_view bytes) {
  if (!has_utf16_mark(bytes) && bytes.substr(0, kTextProbeBytes).find('\0') != std::string_view::npos) {
    return std::nullopt;
  }
  std::string text = decode_text_bytes(bytes);
  if (mostly_replaced(std::string_view(text).substr(0, kTextProbeBytes))) return std::nullopt;
  return text;
}

std::optional<std::string> read_plain_text(const std::filesystem::path& path, platform::FileSystem& files) {
  auto bytes = platform::read_file_head(files, path.string(), kMaxPlainTextBytes);
  if (!bytes) return std::nullopt;
  std::string text = decode_text_bytes(bytes.value());
  if (common::trim_white_space(text).empty()) return std::nullopt;
  return text;
}

}  // namespace text_extract
