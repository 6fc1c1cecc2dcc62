// Where a body reports its events (progress, partial results, its end): the command table's
// row builds a sink over the host's handle, a test records with one of its own. No body
// needs the host for this.
#pragma once

#include <string_view>

#include "common/json.h"
#include "common/json_write.h"

namespace commands {

class EventSink {
 public:
  virtual ~EventSink() = default;

  // Sends one event whose payload is a JSON tree, or JSON text already written (a large one,
  // which then never exists as a tree). A receiver that fails loses that event; it never
  // stops the body. Safe from any thread when the receiver is.
  void emit(std::string_view event, const common::Json& payload) const noexcept;
  void emit(std::string_view event, const common::JsonText& payload) const noexcept;

 protected:
  virtual void receive(std::string_view event, const common::Json& payload) const = 0;
  virtual void receive(std::string_view event, const common::JsonText& payload) const = 0;
};

// A sink that drops every event.
class NoEvents final : public EventSink {
 protected:
  void receive(std::string_view, const common::Json&) const override {}
  void receive(std::string_view, const common::JsonText&) const override {}
};

}  // namespace commands
