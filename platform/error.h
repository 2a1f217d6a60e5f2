// The one error type of the platform layer. Every failure that a stand-in for an operating-system
// service reports (an invalid device context, a file that holds no picture) is thrown as a
// platform::Error whose text, in UTF-8, tells a person what failed and why.
#pragma once

#include <stdexcept>

namespace platform {

class Error : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

}  // namespace platform
