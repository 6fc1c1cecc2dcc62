// What commands may ask of the program that hosts them (desktop shell, headless host, tests).
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "common/json.h"

namespace common {
struct JsonText;
}

namespace runtime {

class AppHandle {
 public:
  virtual ~AppHandle() = default;

  // Sends an event with a JSON payload to the front end. Safe from any thread.
  virtual void emit(std::string_view event, const common::Json& payload) = 0;
  // The same with a payload already written as JSON text (a large one, never built as a tree).
  virtual void emit_text(std::string_view event, const common::JsonText& payload) = 0;

  // A path inside the program's resource folder; nothing when it cannot be resolved at all.
  virtual std::optional<std::filesystem::path> resolve_resource(const std::filesystem::path& relative) = 0;
};

}  // namespace runtime
