/*
 * Runs a function on a new thread with a chosen stack size and blocks until it ends, handing it
 * over through a struct on the caller's stack.
 */
#include "platform/stack_thread.h"

#include <pthread.h>

#include <cstring>
#include <memory>
#include <string>

namespace platform {
namespace {

// `body` is borrowed from the waiting caller, whose frame outlives the thread because of the join.
struct ThreadStart {
  std::string name;
  std::function<void()>* body;
};

// The thread names itself before the body runs, so the body always sees its name.
void* trampoline(void* arg) {
  auto* start = static_cast<ThreadStart*>(arg);
  pthread_setname_np(pthread_self(), start->name.c_str());
  (*start->body)();
  return nullptr;
}

}  // namespace

error::Result<error::Unit, std::string> run_on_thread_with_stack(const std::string& name, std::size_t stack_size,
                                                                 std::function<void()> body) {
  pthread_attr_t attr;
  if (int e = pthread_attr_init(&attr); e != 0) return error::err(std::string(std::strerror(e)));
  // Destroys the attributes on each return below.
  struct AttrGuard {
    pthread_attr_t* attr;
    ~AttrGuard() { pthread_attr_destroy(attr); }
  } guard{&attr};
  if (int e = pthread_attr_setstacksize(&attr, stack_size); e != 0) return error::err(std::string(std::strerror(e)));
  // Linux allows 16 bytes with the closing NUL; a longer name would be refused whole.
  ThreadStart start{name.substr(0, 15), &body};
  pthread_t thread;
  if (int e = pthread_create(&thread, &attr, &trampoline, &start); e != 0) {
    return error::err(std::string(std::strerror(e)));
  }
  pthread_join(thread, nullptr);
  return error::Unit{};
}

}  // namespace platform
