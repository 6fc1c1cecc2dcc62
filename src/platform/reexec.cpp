/*
 * Replaces the process image through execv, which keeps the process id, and reads the program's
 * own path from /proc.
 */
#include "platform/reexec.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform {

std::filesystem::path own_program_path() {
  std::error_code ec;
  auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path() : path;
}

error::Result<error::Unit, std::string> reexec_program(const std::filesystem::path& program,
                                                       const std::vector<std::string>& argv) {
  std::vector<char*> args;
  // The pointers borrow from `argv`, which must stay unchanged until execv; execv does not write
  // through them.
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  if (args.empty()) args.push_back(const_cast<char*>("sorvanta"));
  // execv finds the end of the list by this null pointer.
  args.push_back(nullptr);
  ::execv(program.c_str(), args.data());
  return error::err(std::string(std::strerror(errno)));
}

error::Result<error::Unit, std::string> reexec_self(const std::vector<std::string>& argv) {
  // This link leads to the running file even after its name was removed or taken by another file.
  return reexec_program("/proc/self/exe", argv);
}

}  // namespace platform
