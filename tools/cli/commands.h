// The tool's two commands. Each returns the exit status, or throws cli::Failure.
#pragma once

#include "tools/cli/arguments.h"

namespace cli {

// Blurs the input as the window does and writes it out; prints the blur's time. With an output
// folder, each input in turn, several at once, going on past those that fail.
int Blur(const Arguments& arguments);

// Blurs the input again and again, each time from the unblurred picture; prints the picture's
// size and the least, the median and the greatest time of the blur.
int Time(const Arguments& arguments);

}  // namespace cli
