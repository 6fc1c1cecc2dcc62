// libFuzzer harness: one request as the page posts it, read by the shell's IPC reader and
// decoded against every row of the command table (arguments decoded and bound, nothing run).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "app/command_table.h"
#include "shell_core/ipc_message.h"

namespace {

const app::Services& services() {
  static const app::Services s{nullptr, commands::make_vector_index_state({}), nullptr};
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto message = shell_core::parse_ipc_message(text);
  if (!message) {
    (void)shell_core::script_json(message.error().id);
    return 0;
  }
  for (const auto& spec : app::command_specs()) {
    const app::Prepared prepared = spec.prepare(app::Call{spec.name, message.value().args, services()});
    if (!prepared) (void)shell_core::script_json(prepared.error());
  }
  (void)shell_core::script_json(message.value().args);
  return 0;
}
