/*
 * Keeps one process-wide table from window numbers to widgets, which registering fills, lookup
 * reads and unregistering trims.
 */
#include "platform/qt/window_handles.h"

#include <unordered_map>

namespace platform::qt {
namespace {

struct Windows {
    // Not owned: unregister a widget before destroying it, or lookup returns a dangling pointer.
    std::unordered_map<platform::HWND, QWidget*> byHandle;
    platform::HWND next = 0x10000;
};

Windows& TheWindows() {
    static Windows w;
    return w;
}

}  // namespace

platform::HWND RegisterWindow(QWidget* window) {
    Windows& w = TheWindows();
    const platform::HWND hwnd = w.next;
    // Erasing does not lower the counter: after 0x10000 comes 0x10002, even if the first is
    // forgotten.
    w.next += 2;  // window handles are even, as on Windows
    w.byHandle[hwnd] = window;
    return hwnd;
}

void UnregisterWindow(platform::HWND hwnd) {
    TheWindows().byHandle.erase(hwnd);
}

QWidget* WindowObject(platform::HWND hwnd) {
    const auto it = TheWindows().byHandle.find(hwnd);
    return it == TheWindows().byHandle.end() ? nullptr : it->second;
}

}  // namespace platform::qt
