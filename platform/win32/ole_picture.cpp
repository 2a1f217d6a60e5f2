/*
 * Decodes picture files with OLE and draws them through the IPicture interface that OLE returns.
 * Load starts COM on the calling thread, copies the bytes into a stream, has OleLoadPicture decode
 * it and reads the HIMETRIC size once. The resulting OlePicture owns the Object, and with it the
 * interface reference, until its destructor; Render and Type both go through that reference.
 * Failures in loading and drawing are thrown as Error.
 */
#include "platform/win32/ole_picture.h"

#include <cstring>
#include <string>

#include "platform/error.h"

// The system's headers, after the project's (platform/win32/win32_api.h).
#include "platform/win32/win32_api.h"

namespace platform::win32 {

// Holds one reference to the picture, given back with the object (also when loading fails
// after the picture was had).
struct OlePicture::Object {
    IPicture* picture = nullptr;
    ~Object() {
        if (picture != nullptr) {
            picture->Release();
        }
    }
};

namespace {

// S_FALSE, meaning COM was already started on this thread, counts as success and also needs its
// CoUninitialize; a failed call must not be paired with one.
struct ComOnThread {
    HRESULT result = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    ~ComOnThread() {
        if (SUCCEEDED(result)) {
            ::CoUninitialize();
        }
    }
};

std::string HexResult(HRESULT hr) {
    static const char digits[] = "0123456789ABCDEF";
    std::string text = "0x";
    // Eight hex digits, highest first: 0x80004005 gives 8 at shift 28 and 5 at shift 0.
    for (int shift = 28; shift >= 0; shift -= 4) {
        text += digits[(static_cast<unsigned long>(hr) >> shift) & 0xF];
    }
    return text;
}

// A stream over a copy of the bytes, which the stream frees when it is released.
IStream* StreamOver(std::span<const std::uint8_t> bytes) {
    // CreateStreamOnHGlobal needs movable memory. A movable block of 0 bytes would be created
    // discarded and could not be locked, hence at least 1.
    HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, bytes.empty() ? 1 : bytes.size());
    if (memory == nullptr) {
        throw Error("内存不足");
    }
    void* data = ::GlobalLock(memory);
    if (data == nullptr) {
        ::GlobalFree(memory);
        throw Error("内存不足");
    }
    if (!bytes.empty()) {
        std::memcpy(data, bytes.data(), bytes.size());
    }
    ::GlobalUnlock(memory);
    IStream* stream = nullptr;
    // TRUE passes the memory to the stream, but only on success; after a failure it is still freed
    // here.
    if (FAILED(::CreateStreamOnHGlobal(memory, TRUE, &stream)) || stream == nullptr) {
        ::GlobalFree(memory);
        throw Error("内存不足");
    }
    return stream;
}

}  // namespace

void EnsureComOnThisThread() {
    // Constructed on a thread's first call and destroyed when that thread ends, so later calls
    // cost nothing.
    thread_local ComOnThread com;
}

std::shared_ptr<const OlePicture> OlePicture::Load(std::span<const std::uint8_t> bytes) {
    EnsureComOnThisThread();
    if (bytes.empty()) {
        throw Error("文件是空的，其中没有图片");
    }
    // OleLoadPicture takes the size as a signed 32-bit LONG.
    if (bytes.size() > 0x7FFFFFFF) {
        throw Error("文件太大，无法载入");
    }
    auto object = std::make_unique<Object>();
    IStream* stream = StreamOver(bytes);
    const HRESULT hr = ::OleLoadPicture(stream, static_cast<LONG>(bytes.size()), FALSE,
                                        IID_IPicture, reinterpret_cast<void**>(&object->picture));
    // Released before the result is looked at, so that the throws below do not leak it.
    stream->Release();
    if (FAILED(hr) || object->picture == nullptr) {
        if (hr == E_OUTOFMEMORY) {
            throw Error("内存不足");
        }
        throw Error("文件中没有可识别的图片，或图片格式不受支持（" + HexResult(hr) + "）");
    }
    OLE_XSIZE_HIMETRIC width = 0;
    OLE_YSIZE_HIMETRIC height = 0;
    if (FAILED(object->picture->get_Width(&width)) ||
        FAILED(object->picture->get_Height(&height))) {
        throw Error("图片对象没有给出尺寸");
    }
    auto* picture = new OlePicture(object.get(), static_cast<std::int32_t>(width),
                                   static_cast<std::int32_t>(height));
    // Released only after the constructor has run: if new throws, the unique_ptr still frees the
    // object.
    object.release();  // the OlePicture's now
    return std::shared_ptr<const OlePicture>(picture);
}

OlePicture::OlePicture(Object* object, std::int32_t width, std::int32_t height)
    : object_(object), width_(width), height_(height) {}

OlePicture::~OlePicture() {
    delete object_;
}

void OlePicture::Render(HDC hdc, std::int32_t x, std::int32_t y, std::int32_t cx, std::int32_t cy,
                        std::int32_t xSrc, std::int32_t ySrc, std::int32_t cxSrc,
                        std::int32_t cySrc, const RECTL* prcWBounds) const {
    const ::HDC dc = ToSystem<::HDC>(hdc);
    // COLORONCOLOR drops surplus rows and columns instead of combining them. The previous mode is
    // put back before a failure is thrown; 0 means the mode was not set.
    const int oldMode = ::SetStretchBltMode(dc, COLORONCOLOR);
    ::RECT bounds{};
    if (prcWBounds != nullptr) {
        bounds = {prcWBounds->left, prcWBounds->top, prcWBounds->right, prcWBounds->bottom};
    }
    const HRESULT hr = object_->picture->Render(dc, x, y, cx, cy, xSrc, ySrc, cxSrc, cySrc,
                                                prcWBounds != nullptr ? &bounds : nullptr);
    if (oldMode != 0) {
        ::SetStretchBltMode(dc, oldMode);
    }
    ::GdiFlush();
    if (FAILED(hr)) {
        throw Error("图片无法绘制到设备上下文 " + std::to_string(hdc) + "（" + HexResult(hr) +
                    "）");
    }
}

std::int16_t OlePicture::Type() const {
    SHORT type = 0;
    object_->picture->get_Type(&type);
    return type;
}

}  // namespace platform::win32
