// The program's instance handle, which the open-file record carries.
#pragma once

#include "platform/gdi.h"

namespace platform {

HANDLE InstanceHandle();

}  // namespace platform
