#include "platform/reexec.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform {

error::Result<error::Unit, std::string> reexec_self(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  if (args.empty()) args.push_back(const_cast<char*>("sorvanta"));
  args.push_back(nullptr);
  ::execv("/proc/self/exe", args.data());
  return error::err(std::string(std::strerror(errno)));
}

}  // namespace platform
