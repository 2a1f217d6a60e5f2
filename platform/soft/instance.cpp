#include "platform/instance.h"

namespace platform {

HANDLE InstanceHandle() {
    // The image base a 32-bit Windows executable is loaded at; any nonzero constant serves.
    return 0x00400000;
}

}  // namespace platform
