#include "services/event_sink.h"

#include "common/json_write.h"

namespace commands {

void EventSink::emit(std::string_view event, const common::Json& payload) const noexcept {
  try {
    receive(event, payload);
  } catch (...) {
    // A lost event never stops the body.
  }
}

void EventSink::emit(std::string_view event, const common::JsonText& payload) const noexcept {
  try {
    receive(event, payload);
  } catch (...) {
    // A lost event never stops the body.
  }
}

}  // namespace commands
