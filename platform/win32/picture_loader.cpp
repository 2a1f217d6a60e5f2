// The picture loader on Windows: the file's bytes (or a picture among the program's resources,
// for a path ":/name") checked against the picture-file rules and structures
// (platform/common/picture_file.h), as the Linux loader checks them, then decoded by the system's
// picture object, OleLoadPicture. The errors name the file and say why in Chinese, as the Linux
// loader's do.
#include "platform/win32/picture_loader.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>
#include <span>
#include <string>
#include <vector>

#include "platform/common/picture_file.h"
#include "platform/error.h"
#include "platform/screen_metrics.h"
#include "platform/units.h"
#include "platform/win32/ole_picture.h"

// The system's headers, after the project's (platform/win32/win32_api.h).
#include "platform/win32/win32_api.h"

// Outside the namespace, where the system's HANDLE is meant.
static const ::HANDLE kNoFile = INVALID_HANDLE_VALUE;

namespace platform::win32 {
namespace {

// The largest file that is read: the largest picture stored uncompressed at 4 bytes a pixel,
// and 64 MiB for everything else a file holds. A larger one holds no picture that could load,
// and its bytes would take much of a 32-bit program's memory.
constexpr std::int64_t kMaxFileBytes = platform::kMaxPictureBytes + (std::int64_t{64} << 20);

std::string Utf8(const std::wstring& text) {
    if (text.empty()) {
        return {};
    }
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                           nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(std::max(size, 0)), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), utf8.data(), size,
                          nullptr, nullptr);
    return utf8;
}

[[noreturn]] void Refuse(const std::wstring& fileName, const std::string& why) {
    std::wstring shown = fileName;
    for (wchar_t& c : shown) {
        if (c == L'/') {
            c = L'\\';
        }
    }
    throw platform::Error(platform::PictureRefusal(Utf8(shown), why));
}

[[noreturn]] void RefuseTooLarge(const std::wstring& fileName, std::int64_t width,
                                 std::int64_t height) {
    Refuse(fileName, platform::TooLargeReason(width, height));
}

// A picture among the program's resources: RCDATA named as the path after ":/".
std::span<const std::uint8_t> ResourceBytes(const std::wstring& name) {
    const ::HMODULE module = ::GetModuleHandleW(nullptr);
    const ::HRSRC found = ::FindResourceW(module, name.c_str(), RT_RCDATA);
    if (found == nullptr) {
        return {};
    }
    const ::HGLOBAL loaded = ::LoadResource(module, found);
    const void* data = loaded != nullptr ? ::LockResource(loaded) : nullptr;
    if (data == nullptr) {
        return {};
    }
    return {static_cast<const std::uint8_t*>(data), ::SizeofResource(module, found)};
}

std::vector<std::uint8_t> FileBytes(const std::wstring& fileName) {
    const std::wstring& path = fileName;
    const DWORD attributes =
        fileName.empty() ? INVALID_FILE_ATTRIBUTES : ::GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        Refuse(fileName, "文件不存在");
    }
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
        Refuse(fileName, "这是一个文件夹，不是文件");
    }
    // Shared as a viewer shares it: a picture that another program holds open, even for
    // writing or to delete it, is read as it stands.
    const ::HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == kNoFile) {
        Refuse(fileName, "文件无法读取（没有读取权限，或读取时出错）");
    }
    struct Closer {
        ::HANDLE file;
        ~Closer() { ::CloseHandle(file); }
    } closer{file};
    // A device (CON, a pipe) would be read until it ends, if ever.
    if (::GetFileType(file) != FILE_TYPE_DISK) {
        Refuse(fileName, "这不是普通文件");
    }
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(file, &size)) {
        Refuse(fileName, "读取文件时出错");
    }
    if (size.QuadPart > kMaxFileBytes) {
        Refuse(fileName, "文件超过了 " + std::to_string(kMaxFileBytes >> 20) +
                             " MiB 的上限（可载入的最大图片也用不了这么多），没有读入");
    }
    std::vector<std::uint8_t> bytes;
    try {
        bytes.resize(static_cast<std::size_t>(size.QuadPart));
    } catch (const std::bad_alloc&) {
        Refuse(fileName, "内存不足");
    }
    std::size_t done = 0;
    while (done < bytes.size()) {
        DWORD read = 0;
        if (!::ReadFile(file, bytes.data() + done, static_cast<DWORD>(bytes.size() - done), &read,
                        nullptr)) {
            Refuse(fileName, "读取文件时出错");
        }
        if (read == 0) {
            break;  // shorter than it said
        }
        done += read;
    }
    bytes.resize(done);
    return bytes;
}

}  // namespace

platform::PicturePtr LoadPicture(const std::wstring& FileName) {
    std::vector<std::uint8_t> fromFile;
    std::span<const std::uint8_t> bytes;
    if (FileName.starts_with(L":/")) {
        bytes = ResourceBytes(FileName.substr(2));
        if (bytes.empty()) {
            Refuse(FileName, "文件不存在");
        }
    } else {
        fromFile = FileBytes(FileName);
        bytes = fromFile;
    }
    const platform::HeaderSize announced = platform::SizeFromHeader(bytes);
    if (platform::PictureTooLarge(announced.width, announced.height)) {
        RefuseTooLarge(FileName, announced.width, announced.height);
    }
    if (const std::string why = platform::StructureRefusal(platform::MemoryBytes(bytes));
        !why.empty()) {
        Refuse(FileName, why);
    }
    // The system's decoder takes a BMP's pixels from where the header puts them, as far as it
    // says, whatever the file holds: what the file does not give is given as zero bytes (black,
    // where the Linux loader leaves it transparent black, which the picture box shows alike).
    if (const std::int64_t missing = platform::BmpMissingBytes(platform::MemoryBytes(bytes));
        missing > 0) {
        try {
            if (fromFile.empty()) {
                fromFile.assign(bytes.begin(), bytes.end());
            }
            fromFile.resize(fromFile.size() + static_cast<std::size_t>(missing), 0);
        } catch (const std::bad_alloc&) {
            Refuse(FileName, "内存不足");
        }
        bytes = fromFile;
    }
    std::shared_ptr<const platform::win32::OlePicture> picture;
    try {
        picture = platform::win32::OlePicture::Load(bytes);
    } catch (const platform::Error& error) {
        Refuse(FileName, error.what());
    }
    if (picture->Width() <= 0 || picture->Height() <= 0) {
        Refuse(FileName, "图片的宽度或高度为零，没有可显示的像素");
    }
    const auto width = static_cast<std::int64_t>(
        platform::HimetricToPixels(picture->Width(), platform::TwipsPerPixelX()));
    const auto height = static_cast<std::int64_t>(
        platform::HimetricToPixels(picture->Height(), platform::TwipsPerPixelY()));
    if (platform::PictureTooLarge(width, height)) {
        RefuseTooLarge(FileName, width, height);
    }
    return picture;
}

}  // namespace platform::win32
