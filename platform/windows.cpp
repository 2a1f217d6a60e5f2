#include "platform/windows.h"

#include <unordered_map>

namespace platform {
namespace {

struct Windows {
    std::unordered_map<HWND, void*> byHandle;
    HWND next = 0x10000;
};

Windows& windows() {
    static Windows w;
    return w;
}

}  // namespace

HWND RegisterWindow(void* window) {
    Windows& w = windows();
    const HWND hwnd = w.next;
    w.next += 2;  // window handles are even, as on Windows
    w.byHandle[hwnd] = window;
    return hwnd;
}

void UnregisterWindow(HWND hwnd) {
    windows().byHandle.erase(hwnd);
}

void* WindowObject(HWND hwnd) {
    const auto it = windows().byHandle.find(hwnd);
    return it == windows().byHandle.end() ? nullptr : it->second;
}

HANDLE InstanceHandle() {
    // The image base a 32-bit Windows executable is loaded at; any nonzero constant serves.
    return 0x00400000;
}

}  // namespace platform
