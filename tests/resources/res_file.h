// Reads what windres compiles an .rc file into: the entries of a .res file, and the tree of a
// version block. Every length is checked against the data; malformed data throws
// std::runtime_error naming what is wrong.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

// A resource type or name: a 16-bit ordinal, or a string.
struct ResourceId {
    bool named = false;
    std::uint16_t ordinal = 0;
    std::u16string name;

    bool Is(std::uint16_t n) const { return !named && ordinal == n; }
};

struct Resource {
    ResourceId type;
    ResourceId name;
    std::uint16_t language = 0;
    std::vector<std::uint8_t> data;
};

// The resources of a .res file, in file order, without the empty entry that opens it.
std::vector<Resource> ReadResFile(const std::filesystem::path& path);

// All resources of the given numeric type.
std::vector<const Resource*> ResourcesOfType(const std::vector<Resource>& all, std::uint16_t type);

// One node of a version block (VS_VERSIONINFO, StringFileInfo, a string table, a string,
// VarFileInfo, Var): its key, its value and its children.
struct VersionNode {
    std::u16string key;
    bool text = false;                // wType 1: the value is a string
    std::vector<std::uint8_t> value;  // binary value, or the string's UTF-16 code units
    std::vector<VersionNode> children;

    std::u16string Text() const;  // the value as a string, without its terminating NUL
    const VersionNode* Child(const std::u16string& key) const;
};

VersionNode ParseVersionBlock(const std::vector<std::uint8_t>& data);

std::uint16_t Word(const std::vector<std::uint8_t>& data, std::size_t offset);
std::uint32_t Dword(const std::vector<std::uint8_t>& data, std::size_t offset);

}  // namespace testsupport
