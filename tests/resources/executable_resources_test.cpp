// The resources that the Windows build compiles into the executable, as windres compiles them
// from resources/quorblend.rc.
#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <QXmlStreamReader>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <vector>

#include "tests/resources/res_file.h"

using testsupport::Dword;
using testsupport::Resource;
using testsupport::VersionNode;
using testsupport::Word;

namespace {

// Resource types as the ordinals stored in a .res entry, the values of RT_ICON, RT_GROUP_ICON,
// RT_VERSION and RT_MANIFEST, written out because no Windows header is included here.
constexpr std::uint16_t kRtIcon = 3;
constexpr std::uint16_t kRtGroupIcon = 14;
constexpr std::uint16_t kRtVersion = 16;
constexpr std::uint16_t kRtManifest = 24;
// 2052 is 0x0804, the language that also opens the string table key 080404B0 and the Translation
// value.
constexpr std::uint16_t kChinesePrc = 2052;

QString Q(const std::u16string& s) {
    return QString::fromStdU16String(s);
}

// The .res file is parsed once for the suite. The tests only read the shared list, so they can run
// in any order.
class ExecutableResources : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { resources_ = testsupport::ReadResFile(QUORBLEND_RES_FILE); }

    // Finds a resource by numeric type and id, and expects it to be the only one of its type: a
    // second one fails the test even though the match is still returned. Without a match it adds a
    // failure and returns an empty static resource, so the reference stays valid but data has no
    // bytes. A caller that indexes data has to assert its size first.
    static const Resource& Only(std::uint16_t type, std::uint16_t name) {
        const std::vector<const Resource*> of_type = testsupport::ResourcesOfType(resources_, type);
        EXPECT_EQ(of_type.size(), 1u) << "resources of type " << type;
        for (const Resource* r : of_type) {
            if (r->name.Is(name)) {
                return *r;
            }
        }
        static const Resource none;
        ADD_FAILURE() << "no resource of type " << type << " with id " << name;
        return none;
    }

    // Parsed on the first call and kept, so the pointers that Child returns into the tree stay
    // valid for the rest of the run. If parsing throws, the static stays unset and the next call
    // parses again.
    static const VersionNode& VersionBlock() {
        static const VersionNode root = testsupport::ParseVersionBlock(Only(kRtVersion, 1).data);
        return root;
    }

    static std::vector<Resource> resources_;
};

std::vector<Resource> ExecutableResources::resources_;

TEST_F(ExecutableResources, VersionBlockFixedPartIsVersion1ForWindows32Application) {
    const Resource& version = Only(kRtVersion, 1);
    EXPECT_EQ(version.language, kChinesePrc);

    const VersionNode& root = VersionBlock();
    EXPECT_EQ(Q(root.key), "VS_VERSION_INFO");
    // The fixed part is binary, so its value length counts bytes, not characters: 13 fields of 4
    // bytes make 52.
    ASSERT_FALSE(root.text);
    const std::vector<std::uint8_t>& fixed = root.value;
    ASSERT_EQ(fixed.size(), 52u) << "VS_FIXEDFILEINFO";
    EXPECT_EQ(Dword(fixed, 0), 0xFEEF04BDu) << "signature";
    // A version takes two dwords, the more significant first, each holding two 16-bit numbers:
    // 0x00010000 followed by 0 reads as 1.0.0.0.
    EXPECT_EQ(Dword(fixed, 8), 0x00010000u) << "file version 1.0";
    EXPECT_EQ(Dword(fixed, 12), 0x00000000u) << "file version .0.0";
    EXPECT_EQ(Dword(fixed, 16), 0x00010000u) << "product version 1.0";
    EXPECT_EQ(Dword(fixed, 20), 0x00000000u) << "product version .0.0";
    EXPECT_EQ(Dword(fixed, 28), 0u) << "file flags";
    EXPECT_EQ(Dword(fixed, 32), 0x4u) << "VOS__WINDOWS32";
    EXPECT_EQ(Dword(fixed, 36), 0x1u) << "VFT_APP";
    EXPECT_EQ(Dword(fixed, 40), 0u) << "file subtype";
}

TEST_F(ExecutableResources, VersionBlockHasOneChineseStringTableWithTheSixStrings) {
    const VersionNode* strings = VersionBlock().Child(u"StringFileInfo");
    ASSERT_NE(strings, nullptr);
    ASSERT_EQ(strings->children.size(), 1u);
    const VersionNode& table = strings->children.front();
    // The key is the language and the code page in hex: 0804 for Chinese (PRC), then 04B0, which
    // is 1200, UTF-16.
    EXPECT_EQ(Q(table.key), "080404B0");

    // Collected in a map so that the order in the file does not matter. Comparing whole maps
    // catches a missing or additional string as well as a wrong one; a repeated key would keep its
    // last value.
    std::map<QString, QString> values;
    for (const VersionNode& value : table.children) {
        EXPECT_TRUE(value.text) << Q(value.key).toStdString();
        values[Q(value.key)] = Q(value.Text());
    }
    const std::map<QString, QString> expected = {
        {"CompanyName", QString::fromUtf8("Quorblend 开发组")},
        {"FileVersion", "1.00"},
        {"InternalName", "quorblend"},
        {"OriginalFilename", "quorblend.exe"},
        {"ProductName", "Quorblend"},
        {"ProductVersion", "1.00"},
    };
    EXPECT_EQ(values, expected);
}

TEST_F(ExecutableResources, VersionBlockTranslationIsChinesePrcInUnicode) {
    const VersionNode* var_info = VersionBlock().Child(u"VarFileInfo");
    ASSERT_NE(var_info, nullptr);
    ASSERT_EQ(var_info->children.size(), 1u);
    const VersionNode& translation = var_info->children.front();
    EXPECT_EQ(Q(translation.key), "Translation");
    // The value is binary here, unlike the strings: the bytes 04 08 B0 04 read as the words 0x0804
    // and 0x04B0, which must agree with the string table's key for readers to find the strings.
    ASSERT_EQ(translation.value.size(), 4u) << "one language and code page pair";
    EXPECT_EQ(Word(translation.value, 0), 0x0804);
    EXPECT_EQ(Word(translation.value, 2), 0x04B0);
    EXPECT_EQ(VersionBlock().children.size(), 2u) << "StringFileInfo and VarFileInfo only";
}

TEST_F(ExecutableResources, IconGroup1HoldsImage30001Of2216Bytes) {
    // The 6-byte directory header is followed by one 14-byte entry, so a field at n in the entry
    // sits at 6 + n: the byte count at 6 + 8 = 14 and the image id at 6 + 12 = 18.
    const std::vector<std::uint8_t>& group = Only(kRtGroupIcon, 1).data;
    ASSERT_EQ(group.size(), 6u + 14u) << "GRPICONDIR with one entry";
    EXPECT_EQ(Word(group, 0), 0) << "reserved";
    EXPECT_EQ(Word(group, 2), 1) << "type icon";
    EXPECT_EQ(Word(group, 4), 1) << "image count";
    EXPECT_EQ(group[6], 32) << "width";
    EXPECT_EQ(group[7], 32) << "height";
    // The count is a single byte, which cannot hold 256, so 0 stands for it.
    EXPECT_EQ(group[8], 0) << "colour count of a 256-colour image";
    EXPECT_EQ(Word(group, 10), 1) << "planes";
    EXPECT_EQ(Word(group, 12), 8) << "bits a pixel";
    EXPECT_EQ(Dword(group, 14), 2216u) << "bytes";
    EXPECT_EQ(Word(group, 18), 30001) << "image id";

    // The image that the group names by id must exist and be as long as the group says.
    EXPECT_EQ(Only(kRtIcon, 30001).data.size(), 2216u);
}

TEST_F(ExecutableResources, IconImageIs32By32With256ColoursAndAMask) {
    const std::vector<std::uint8_t>& image = Only(kRtIcon, 30001).data;
    ASSERT_EQ(image.size(), 2216u);
    EXPECT_EQ(Dword(image, 0), 40u) << "BITMAPINFOHEADER size";
    EXPECT_EQ(Dword(image, 4), 32u) << "width";
    // An icon stores its mask below the colours and counts both in the height: 32 + 32 = 64,
    // although the picture is 32 rows high.
    EXPECT_EQ(Dword(image, 8), 64u) << "height of colour rows and mask rows";
    EXPECT_EQ(Word(image, 12), 1) << "planes";
    EXPECT_EQ(Word(image, 14), 8) << "bits a pixel";
    EXPECT_EQ(Dword(image, 16), 0u) << "BI_RGB";
    // Zero means the full palette for the bit depth, 256 entries at 8 bits, so both accepted
    // values give the same 1024 bytes of palette.
    const std::uint32_t colours_used = Dword(image, 32);
    EXPECT_TRUE(colours_used == 0 || colours_used == 256) << colours_used;
    // 40 header + 256 * 4 palette + 32 * 32 colour bytes + 32 rows * 4 bytes of mask.
    EXPECT_EQ(40u + 1024u + 1024u + 128u, image.size());
}

TEST_F(ExecutableResources, IconImageIsTheImageOfTheIconFile) {
    // The path is joined from adjacent literals, so QUORBLEND_RESOURCES has to be a string literal
    // itself.
    std::ifstream in(QUORBLEND_RESOURCES "/quorblend.ico", std::ios::binary);
    ASSERT_TRUE(in);
    const std::vector<std::uint8_t> ico{std::istreambuf_iterator<char>(in),
                                        std::istreambuf_iterator<char>()};
    // An .ico file has a 6-byte header, one 16-byte entry and then the image, which therefore
    // starts at 6 + 16 = 22. The size is asserted first because the reads and iterators below
    // depend on it.
    ASSERT_EQ(ico.size(), 6u + 16u + 2216u);
    EXPECT_EQ(Word(ico, 4), 1) << "one image";
    EXPECT_EQ(Dword(ico, 6 + 8), 2216u) << "image bytes";
    EXPECT_EQ(Dword(ico, 6 + 12), 22u) << "image offset";
    const std::vector<std::uint8_t> image(ico.begin() + 22, ico.end());
    EXPECT_TRUE(image == Only(kRtIcon, 30001).data);
    // The directory entry of the file and that of the group say the same.
    const std::vector<std::uint8_t>& group = Only(kRtGroupIcon, 1).data;
    // Only the first 12 bytes of the entries can agree, from the width to the byte count. After
    // them the file has a 4-byte offset and the group a 2-byte image id, which is why the entries
    // are 16 and 14 bytes long.
    EXPECT_TRUE(std::equal(ico.begin() + 6, ico.begin() + 6 + 12, group.begin() + 6));
}

// Every element of the manifest with its path from the root, such as
// "assembly/dependency/dependentAssembly/assemblyIdentity".
struct ManifestElement {
    QString path;
    // The namespace the element resolves to, taken from an enclosing default xmlns where it
    // declares none itself.
    QString namespace_uri;
    QXmlStreamAttributes attributes;
};

// Keeps the names of the open elements as a stack, pushed at a start tag and popped at an end tag,
// so that joining it gives the path of the element just opened. Elements come back in document
// order with the root first, and siblings of one name share a path. Text is not kept.
std::vector<ManifestElement> ReadManifest(const QByteArray& xml, QString& error) {
    std::vector<ManifestElement> elements;
    QStringList path;
    QXmlStreamReader reader(xml);
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            path.append(reader.name().toString());
            elements.push_back(
                {path.join('/'), reader.namespaceUri().toString(), reader.attributes()});
        } else if (reader.isEndElement()) {
            path.removeLast();
        }
    }
    // Malformed XML also ends the loop, so the elements read up to there are still returned. The
    // string is written only on failure: pass it in empty and check it before using the elements.
    if (reader.hasError()) {
        error = reader.errorString();
    }
    return elements;
}

// Compares whole paths, so "assembly/dependency" does not find the elements inside it. The
// pointers lead into the given vector, which has to outlive them unchanged.
std::vector<const ManifestElement*> At(const std::vector<ManifestElement>& elements,
                                       const QString& path) {
    std::vector<const ManifestElement*> found;
    for (const ManifestElement& e : elements) {
        if (e.path == path) {
            found.push_back(&e);
        }
    }
    return found;
}

// Gives a map that can be compared in one step, so an unexpected attribute fails a test just as a
// missing one does. Namespace declarations are not among the attributes and do not show up here.
std::map<QString, QString> AttributesOf(const ManifestElement& e) {
    std::map<QString, QString> map;
    for (const QXmlStreamAttribute& a : e.attributes) {
        map[a.qualifiedName().toString()] = a.value().toString();
    }
    return map;
}

TEST_F(ExecutableResources, ManifestIsResource24Id1InUtf8) {
    const Resource& manifest = Only(kRtManifest, 1);
    const QByteArray xml(reinterpret_cast<const char*>(manifest.data.data()),
                         static_cast<qsizetype>(manifest.data.size()));
    // The match starts at byte 0, where a byte-order mark would push the declaration back.
    EXPECT_TRUE(xml.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"")) << "no byte-order mark";
    // Invalid bytes decode to U+FFFD, which encodes to other bytes, so only valid UTF-8 survives
    // the round trip unchanged.
    EXPECT_EQ(QString::fromUtf8(xml).toUtf8(), xml) << "valid UTF-8";
}

TEST_F(ExecutableResources, ManifestNamesTheProgramAndDependsOnCommonControls6) {
    const Resource& manifest = Only(kRtManifest, 1);
    QString error;
    const std::vector<ManifestElement> elements =
        ReadManifest(QByteArray(reinterpret_cast<const char*>(manifest.data.data()),
                                static_cast<qsizetype>(manifest.data.size())),
                     error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    ASSERT_FALSE(elements.empty());

    const ManifestElement& root = elements.front();
    EXPECT_EQ(root.path, "assembly");
    EXPECT_EQ(root.namespace_uri, "urn:schemas-microsoft-com:asm.v1");
    EXPECT_EQ(root.attributes.value("manifestVersion").toString(), "1.0");

    const auto identity = At(elements, "assembly/assemblyIdentity");
    ASSERT_EQ(identity.size(), 1u);
    // A copy, since operator[] and erase change it. The name may be any text but not empty; a
    // missing one is inserted as empty and fails the check too. With it erased, the remaining
    // attributes must match exactly.
    std::map<QString, QString> own = AttributesOf(*identity.front());
    EXPECT_FALSE(own["name"].isEmpty());
    own.erase("name");
    const std::map<QString, QString> expected_own = {
        {"type", "win32"}, {"version", "1.0.0.0"}, {"processorArchitecture", "*"}};
    EXPECT_EQ(own, expected_own);

    // The count of the outer element is checked as well, because a second dependency without an
    // identity would not show in the next lookup.
    EXPECT_EQ(At(elements, "assembly/dependency").size(), 1u);
    const auto dependency = At(elements, "assembly/dependency/dependentAssembly/assemblyIdentity");
    ASSERT_EQ(dependency.size(), 1u);
    const std::map<QString, QString> expected_dependency = {
        {"type", "win32"},      {"name", "Microsoft.Windows.Common-Controls"},
        {"version", "6.0.0.0"}, {"processorArchitecture", "*"},
        {"language", "*"},      {"publicKeyToken", "6595b64144ccf1df"},
    };
    EXPECT_EQ(AttributesOf(*dependency.front()), expected_dependency);

    // The manifest must not ask for an execution level. The ends of the paths are compared, so the
    // elements are found at whatever depth they stand.
    for (const ManifestElement& e : elements) {
        EXPECT_FALSE(e.path.endsWith("requestedExecutionLevel") || e.path.endsWith("trustInfo"))
            << e.path.toStdString();
    }
}

// The 8-bit texts of the open-file dialog's record (its path among them) are in the ANSI code
// page; the manifest makes that UTF-8 where Windows offers it (10, version 1903 on), so that
// every file name fits. Older versions do not know the element and pass it by.
TEST_F(ExecutableResources, ManifestAsksForTheUtf8CodePage) {
    const Resource& manifest = Only(kRtManifest, 1);
    const QByteArray xml(reinterpret_cast<const char*>(manifest.data.data()),
                         static_cast<qsizetype>(manifest.data.size()));
    QString error;
    const std::vector<ManifestElement> elements = ReadManifest(xml, error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    const auto application = At(elements, "assembly/application");
    ASSERT_EQ(application.size(), 1u);
    // At matches names without their namespaces, so these are checked separately: the application
    // element and the setting inside it each belong to another namespace than the root.
    EXPECT_EQ(application.front()->namespace_uri, "urn:schemas-microsoft-com:asm.v3");
    const auto codePage = At(elements, "assembly/application/windowsSettings/activeCodePage");
    ASSERT_EQ(codePage.size(), 1u);
    EXPECT_EQ(codePage.front()->namespace_uri,
              "http://schemas.microsoft.com/SMI/2019/WindowsSettings");

    // ReadManifest drops text, so a second pass fetches the content of the element. The count of
    // one above makes it clear which element is read.
    QXmlStreamReader reader(xml);
    QString text;
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement &&
            reader.name() == QStringLiteral("activeCodePage")) {
            text = reader.readElementText();
        }
    }
    EXPECT_EQ(text, "UTF-8");
}

}  // namespace
