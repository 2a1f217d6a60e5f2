// How the tool fails: a reason for standard error, and the exit status of its kind.
#pragma once

#include <QString>

namespace cli {

enum ExitStatus : int {
    kSuccess = 0,
    kUsage = 2,       // the command line is wrong
    kInput = 3,       // the picture cannot be read
    kOutput = 4,      // the result cannot be written
    kSomeFailed = 5,  // of several pictures, some could not be blurred; the others were written
};

struct Failure {
    ExitStatus status;
    QString reason;
};

}  // namespace cli
