#pragma once

#include "platform/core/Ref.h"

namespace barn {

class Text;

// One row of the debug overlay: its three labels and the times of the message it shows.
struct DebugMessage {
  Ref<Text> messageText;
  Ref<Text> messageTimeText;
  Ref<Text> messageTimeDifferenceText;
  float messageTime = 0;            // the overlay's clock when the message arrived; 0 for an empty row
  float messageTimeDifference = 0;  // the time since the message before it
};

}  // namespace barn
