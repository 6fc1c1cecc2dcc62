#include "commands/files/read_text_file.h"

#include "common/text.h"
#include "platform/file_read.h"

namespace commands {

error::AppResult<std::string> read_text_file(const std::string& path, platform::FileSystem& files) {
  // One byte past the limit tells a whole file from a larger one, whatever stat said.
  auto head = platform::read_file_head(files, path, kPreviewWholeLimit + 1);
  if (!head) return error::err(std::move(head).error());
  std::string& bytes = head.value();
  if (bytes.size() <= kPreviewWholeLimit) return common::lossy_utf8(bytes);
  bytes.resize(kPreviewCutSize);
  std::string text = common::lossy_utf8(bytes);
  text.append(kPreviewNotice);
  return text;
}

}  // namespace commands
