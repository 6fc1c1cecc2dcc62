#include "platform/stack_thread.h"

#include <pthread.h>

#include <cstring>
#include <memory>

namespace platform {
namespace {

void* trampoline(void* arg) {
  auto* body = static_cast<std::function<void()>*>(arg);
  (*body)();
  return nullptr;
}

}  // namespace

error::Result<error::Unit, std::string> run_on_thread_with_stack(const std::string& name, std::size_t stack_size,
                                                                  std::function<void()> body) {
  pthread_attr_t attr;
  if (int e = pthread_attr_init(&attr); e != 0) return error::err(std::string(std::strerror(e)));
  struct AttrGuard {
    pthread_attr_t* attr;
    ~AttrGuard() { pthread_attr_destroy(attr); }
  } guard{&attr};
  if (int e = pthread_attr_setstacksize(&attr, stack_size); e != 0) return error::err(std::string(std::strerror(e)));
  pthread_t thread;
  if (int e = pthread_create(&thread, &attr, &trampoline, &body); e != 0) {
    return error::err(std::string(std::strerror(e)));
  }
  pthread_setname_np(thread, name.substr(0, 15).c_str());
  pthread_join(thread, nullptr);
  return error::Unit{};
}

}  // namespace platform
