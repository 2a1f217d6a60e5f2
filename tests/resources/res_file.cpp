/*
 * Turns the bytes of a .res file into a list of resources, and the bytes of a version resource
 * into a tree of nodes. Both walks carry an offset from the start of their data and round it up to
 * a multiple of four wherever the format pads. Lengths found in the data are checked before the
 * bytes they cover are read, and a bad one throws. The version block is parsed from the data of a
 * resource that the first walk has copied out.
 */
#include "tests/resources/res_file.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace testsupport {
namespace {

// Adding 3 and clearing the two low bits rounds up: 5 becomes 8, and 8 stays 8.
std::size_t AlignToDword(std::size_t offset) {
    return (offset + 3) & ~std::size_t{3};
}

void Need(const std::vector<std::uint8_t>& data, std::size_t offset, std::size_t count,
          const char* what) {
    // Subtracting after the first test avoids offset + count, which could wrap around for a huge
    // count. A count of 0 at the very end passes.
    if (offset > data.size() || count > data.size() - offset) {
        throw std::runtime_error(std::string(what) + " runs past the end of the data");
    }
}

// A NUL-terminated UTF-16 string at offset; returns it and moves offset past the NUL.
std::u16string ReadString(const std::vector<std::uint8_t>& data, std::size_t& offset,
                          std::size_t end, const char* what) {
    // The limit is the end of the enclosing header or node, so a string without its NUL cannot run
    // on into the next entry.
    std::u16string s;
    for (;;) {
        if (offset + 2 > end) {
            throw std::runtime_error(std::string(what) + " has no terminating NUL");
        }
        const char16_t c = Word(data, offset);
        offset += 2;
        if (c == 0) {
            return s;
        }
        s.push_back(c);
    }
}

// The word 0xFFFF announces an ordinal: FF FF 03 00 gives 3 and moves the offset by 4. Any other
// word is already the first character of a name, so the offset must not move before ReadString.
ResourceId ReadId(const std::vector<std::uint8_t>& data, std::size_t& offset, std::size_t end) {
    ResourceId id;
    Need(data, offset, 2, "resource id");
    if (Word(data, offset) == 0xFFFF) {
        Need(data, offset, 4, "resource ordinal");
        id.ordinal = Word(data, offset + 2);
        offset += 4;
    } else {
        id.named = true;
        id.name = ReadString(data, offset, end, "resource name");
    }
    return id;
}

// The length in the header covers the whole node with its children, and each child is held to the
// end of its parent. The minimum of 6, the header's own size, also keeps the loop over the
// children moving forward.
VersionNode ParseNode(const std::vector<std::uint8_t>& data, std::size_t start, std::size_t limit) {
    Need(data, start, 6, "version node header");
    const std::size_t length = Word(data, start);
    const std::size_t value_length = Word(data, start + 2);
    const std::uint16_t type = Word(data, start + 4);
    if (length < 6 || start + length > limit) {
        throw std::runtime_error("version node length " + std::to_string(length) +
                                 " does not fit its parent");
    }
    if (type > 1) {
        throw std::runtime_error("version node type " + std::to_string(type) + " is unknown");
    }
    const std::size_t end = start + length;
    VersionNode node;
    node.text = type == 1;
    std::size_t offset = start + 6;
    node.key = ReadString(data, offset, end, "version node key");
    offset = AlignToDword(offset);
    // Text counts its value in UTF-16 units, binary in bytes: "1.00" with its NUL has a length of
    // 5 and takes 10 bytes.
    const std::size_t value_bytes = node.text ? 2 * value_length : value_length;
    if (value_bytes > 0) {
        if (offset + value_bytes > end) {
            throw std::runtime_error("value of version node runs past the node");
        }
        node.value.assign(data.begin() + offset, data.begin() + offset + value_bytes);
        offset += value_bytes;
    }
    // A node's length leaves out the padding after it, hence the rounding before each child.
    // Rounding may step past the end, which stops the loop as well.
    for (offset = AlignToDword(offset); offset < end; offset = AlignToDword(offset)) {
        node.children.push_back(ParseNode(data, offset, end));
        offset += Word(data, offset);
    }
    return node;
}

}  // namespace

std::uint16_t Word(const std::vector<std::uint8_t>& data, std::size_t offset) {
    Need(data, offset, 2, "16-bit field");
    return static_cast<std::uint16_t>(data[offset] | data[offset + 1] << 8);
}

std::uint32_t Dword(const std::vector<std::uint8_t>& data, std::size_t offset) {
    Need(data, offset, 4, "32-bit field");
    // The cast comes before the shift because a 16-bit value promotes to int, where 0xFEEF << 16
    // would not fit.
    return Word(data, offset) | static_cast<std::uint32_t>(Word(data, offset + 2)) << 16;
}

std::vector<Resource> ReadResFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot open " + path.string());
    }
    const std::vector<std::uint8_t> file{std::istreambuf_iterator<char>(in),
                                         std::istreambuf_iterator<char>()};
    std::vector<Resource> resources;
    bool first = true;
    for (std::size_t offset = 0; offset < file.size(); first = false) {
        Need(file, offset, 8, "resource header");
        const std::size_t data_size = Dword(file, offset);
        const std::size_t header_size = Dword(file, offset + 4);
        // The header size includes the two size fields, so it is counted from the start of the
        // entry.
        Need(file, offset, header_size, "resource header");
        const std::size_t header_end = offset + header_size;
        std::size_t field = offset + 8;
        Resource resource;
        resource.type = ReadId(file, field, header_end);
        resource.name = ReadId(file, field, header_end);
        field = AlignToDword(field);
        // DataVersion (4 bytes), MemoryFlags (2), LanguageId (2), Version (4), Characteristics (4)
        if (field + 16 > header_end) {
            throw std::runtime_error("resource header too short for its fields");
        }
        // DataVersion and MemoryFlags, 4 + 2 bytes, come before the language.
        resource.language = Word(file, field + 6);
        Need(file, header_end, data_size, "resource data");
        resource.data.assign(file.begin() + header_end, file.begin() + header_end + data_size);
        offset = AlignToDword(header_end + data_size);
        // The opening entry has no data and ordinal 0 for both type and name. It is checked but
        // not returned; continue still runs the loop's step, which clears the flag.
        if (first) {
            if (data_size != 0 || !resource.type.Is(0) || !resource.name.Is(0)) {
                throw std::runtime_error("a .res file opens with an empty entry");
            }
            continue;
        }
        resources.push_back(std::move(resource));
    }
    return resources;
}

// The pointers stay valid only while the given vector lives unchanged.
std::vector<const Resource*> ResourcesOfType(const std::vector<Resource>& all, std::uint16_t type) {
    std::vector<const Resource*> found;
    for (const Resource& r : all) {
        if (r.type.Is(type)) {
            found.push_back(&r);
        }
    }
    return found;
}

std::u16string VersionNode::Text() const {
    std::u16string s;
    // Joins low and high bytes; an odd last byte is ignored.
    for (std::size_t i = 0; i + 1 < value.size(); i += 2) {
        s.push_back(static_cast<char16_t>(value[i] | value[i + 1] << 8));
    }
    while (!s.empty() && s.back() == u'\0') {
        s.pop_back();
    }
    return s;
}

// Searches direct children only and returns the first match, or null.
const VersionNode* VersionNode::Child(const std::u16string& child_key) const {
    for (const VersionNode& child : children) {
        if (child.key == child_key) {
            return &child;
        }
    }
    return nullptr;
}

VersionNode ParseVersionBlock(const std::vector<std::uint8_t>& data) {
    return ParseNode(data, 0, data.size());
}

}  // namespace testsupport
