/*
 * Gives the pure virtual emit_text a body that overrides can call: text that parses goes to emit,
 * other text sends nothing.
 */
#include "runtime/app_handle.h"

#include "common/json_write.h"

namespace runtime {

void AppHandle::emit_text(std::string_view event, const common::JsonText& payload) {
  auto tree = common::parse_json(payload.text, common::DuplicateKeys::Keep);
  if (tree) emit(event, tree.value());
}

}  // namespace runtime
