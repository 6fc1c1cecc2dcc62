// The sink a command table's row builds for a body: its events go to the host through the
// handle; without a handle they go nowhere.
#pragma once

#include <memory>

#include "runtime/app_handle.h"
#include "services/event_sink.h"

namespace app {

class HandleSink final : public commands::EventSink {
 public:
  explicit HandleSink(std::shared_ptr<runtime::AppHandle> app) : app_(std::move(app)) {}

 protected:
  void receive(std::string_view event, const common::Json& payload) const override;
  void receive(std::string_view event, const common::JsonText& payload) const override;

 private:
  std::shared_ptr<runtime::AppHandle> app_;
};

// A sink over `app` that a body may keep past its call (a build or an archive in the background).
inline std::shared_ptr<const commands::EventSink> shared_sink(std::shared_ptr<runtime::AppHandle> app) {
  return std::make_shared<HandleSink>(std::move(app));
}

}  // namespace app
