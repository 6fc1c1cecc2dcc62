// The text and embedding stages of a run: the files left to the model are read and embedded
// window by window, so a long list never holds all its texts at once.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ai_classify/content.h"
#include "ai_classify/progress.h"
#include "ai_classify/records.h"
#include "ai_classify/semantic_index.h"

namespace ai_classify {

inline constexpr std::size_t kEncodeBatch = 64;
// Files whose texts are held at once; whole batches, so batches and reports are those of one pass.
inline constexpr std::size_t kTextWindow = kEncodeBatch * 16;
inline constexpr std::string_view kFileEncodingFailed = "File encoding failed";

// One embedded file: its job, its classification text and its vector.
using PlaceFile = std::function<void(const TextJob& job, const std::string& text, const Vector& vector)>;

// Reads every job's classification text on the data-parallel pool ("extract" at every 50th
// file and the last) and embeds them in batches of 64 ("encode" before each batch with the
// files up to its end). Each file of a good batch goes to `place`, in job order, on the calling
// thread; each file of a failed or short batch becomes an item of `unclassified`.
void embed_files(const std::vector<TextJob>& jobs, const SemanticIndex& index,
                 const std::optional<std::filesystem::path>& pdf_helper, platform::FileSystem& seam,
                 const ProgressFn& progress, const PlaceFile& place, std::vector<ClassifyItem>& unclassified);

// The `unclassified` item of a file whose batch could not be embedded.
ClassifyItem encoding_failed_item(const TextJob& job);

}  // namespace ai_classify
