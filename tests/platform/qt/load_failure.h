// What the picture loader says of a file, for the tests that hand it one it may refuse.
#pragma once

#include <QString>

#include <string>

#include "platform/error.h"
#include "platform/qt/picture_loader.h"

namespace testsupport {

// The text of the error LoadPicture raises for `path`, or "loaded".
inline std::string LoadFailure(const QString& path) {
    try {
        picture_loader::LoadPicture(path);
    } catch (const platform::Error& e) {
        return e.what();
    }
    return "loaded";
}

}  // namespace testsupport
