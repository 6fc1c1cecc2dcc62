#include "commands/shared/index_registry.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>

#include "common/json.h"
#include "common/json_read.h"

namespace commands {

std::filesystem::path IndexRegistry::registry_path() {
  const char* home = std::getenv("HOME");
  const std::filesystem::path base = home ? std::filesystem::path(home) : std::filesystem::path(".");
  return base / ".sorvanta" / "index_roots.json";
}

IndexRegistry IndexRegistry::load_from_disk() {
  IndexRegistry registry;
  std::ifstream in(registry_path(), std::ios::binary);
  if (!in) return registry;
  std::stringstream text;
  text << in.rdbuf();
  auto parsed = common::parse_json(text.str(), common::DuplicateKeys::Keep);
  if (!parsed) return registry;
  auto roots = common::read_json<std::vector<std::string>>(parsed.value());
  if (roots) registry.roots = std::move(roots).value();
  return registry;
}

void IndexRegistry::save() const {
  const auto path = registry_path();
  std::error_code ec;
  std::filesystem::create_directories(path.parent_path(), ec);
  const std::string text = roots.empty() ? std::string("[]") : common::dump_json(common::Json(roots), 2);
  // Written beside the file and renamed into place, so a crash never leaves half a list.
  auto tmp = path;
  tmp += ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out) return;
    out << text;
    if (!out.flush()) return;
  }
  std::filesystem::rename(tmp, path, ec);
  if (ec) std::filesystem::remove(tmp, ec);
}

VectorIndexState make_vector_index_state(IndexRegistry registry) {
  auto state = std::make_shared<SharedIndexRegistry>();
  state->registry = std::move(registry);
  return state;
}

}  // namespace commands
