// The lanes of the commands that run queued (Runs::Queued): each lane's requests run on the
// blocking pool one at a time, in the order the host delivered them, never on its thread.
#pragma once

#include "runtime/runtime.h"
#include "runtime/serial_lane.h"

namespace app {

enum class Lane {
  None,
  Icons,  // get_file_icon: one helper run per new cache key; later requests find it cached
  Tags,   // the tag commands, which read and write the tags file whole
};

class Lanes {
 public:
  // `runtime` is borrowed: it must outlive the lanes.
  explicit Lanes(runtime::Runtime& runtime) : icons_(runtime), tags_(runtime) {}
  // `lane` is not Lane::None.
  runtime::SerialLane& of(Lane lane) { return lane == Lane::Icons ? icons_ : tags_; }

 private:
  runtime::SerialLane icons_;
  runtime::SerialLane tags_;
};

}  // namespace app
