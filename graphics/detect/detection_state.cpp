// Each piece of the detection part's state, reached by its own code.
#include "graphics/detect/detection_state.h"

namespace graphics {

reply_routing &reply_router_part() {
    return detection_part().routing;
}

} // namespace graphics
