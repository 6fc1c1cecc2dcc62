/*
 * Passes both payload forms, JSON tree and finished text, to the handle after a null check.
 */
#include "app/handle_sink.h"

namespace app {

void HandleSink::receive(std::string_view event, const common::Json& payload) const {
  if (app_) app_->emit(event, payload);
}

void HandleSink::receive(std::string_view event, const common::JsonText& payload) const {
  if (app_) app_->emit_text(event, payload);
}

}  // namespace app
