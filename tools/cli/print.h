// The tool's texts on its standard streams, in UTF-8.
#pragma once

#include <QString>

#include <cstdio>

namespace cli {

inline void Print(std::FILE* stream, const QString& text) {
    std::fputs(text.toUtf8().constData(), stream);
}

}  // namespace cli
