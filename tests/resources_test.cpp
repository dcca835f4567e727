// The resources the executable carries: manifest, version record, icons and pictures. This test
// program is linked with the same resource script as the program.
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/Gdi.h"
#include "base/Text.h"
#include "ui/controls/Artwork.h"
#include "ui/controls/ResourceIds.h"

namespace lumendock::test {
namespace {

std::string ManifestText() {
    const HMODULE self = GetModuleHandleW(nullptr);
    HRSRC found = FindResourceW(self, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
    if (found == nullptr) {
        return {};
    }
    const HGLOBAL loaded = LoadResource(self, found);
    const auto* bytes = static_cast<const char*>(LockResource(loaded));
    return std::string(bytes, SizeofResource(self, found));
}

TEST(Manifest, NamesTheProgramAsksForNoElevationAndLoadsCommonControls6) {
    const std::string manifest = ManifestText();
    ASSERT_FALSE(manifest.empty());
    const char* const kExpected[] = {
        R"(<assemblyIdentity name="Quorvatex.Lumendock" processorArchitecture="amd64" version="1.0.8.56" type="win32"/>)",
        "<description>Quorvatex Lumendock</description>",
        R"(name="Microsoft.Windows.Common-Controls" version="6.0.0.0" processorArchitecture="amd64" publicKeyToken="6595b64144ccf1df" language="*")",
        R"(<requestedExecutionLevel level="asInvoker" uiAccess="false"/>)",
        // Each monitor at its own DPI where the system can; the system's DPI before that.
        ">true</dpiAware>",
        ">PerMonitorV2, PerMonitor</dpiAwareness>",
    };
    for (const char* expected : kExpected) {
        EXPECT_NE(manifest.find(expected), std::string::npos) << expected;
    }
    EXPECT_EQ(manifest.find("requireAdministrator"), std::string::npos);
}

std::wstring VersionString(const std::vector<BYTE>& block, const wchar_t* name) {
    const std::wstring path = std::wstring(L"\\StringFileInfo\\040904E4\\") + name;
    void* value = nullptr;
    UINT cch = 0;
    if (!VerQueryValueW(block.data(), path.c_str(), &value, &cch) || value == nullptr) {
        return L"<missing>";
    }
    return std::wstring(static_cast<const wchar_t*>(value));
}

TEST(VersionRecord, CarriesTheProductsNumbersAndTexts) {
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    DWORD handle = 0;
    const DWORD cbBlock = GetFileVersionInfoSizeW(self, &handle);
    ASSERT_GT(cbBlock, 0u);
    std::vector<BYTE> block(cbBlock);
    ASSERT_TRUE(GetFileVersionInfoW(self, 0, cbBlock, block.data()));

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT cbFixed = 0;
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &cbFixed));
    EXPECT_EQ(fixed->dwFileVersionMS, MAKELONG(1, 1));
    EXPECT_EQ(fixed->dwFileVersionLS, MAKELONG(61, 0));

    const struct {
        const wchar_t* name;
        const wchar_t* value;
    } kStrings[] = {
        {L"CompanyName", L"Quorvatex Inc."},
        {L"FileDescription", L"Lumendock"},
        {L"FileVersion", L"1.1.0.61"},
        {L"ProductName", L"Quorvatex Lumendock"},
        {L"ProductVersion", L"1.0.9"},
        {L"Comments", L"Program allows user to change Win/Office PlacesBar locations."},
        {L"InternalName", L""},
        {L"OriginalFilename", L""},
        {L"LegalTrademarks", L""},
    };
    for (const auto& s : kStrings) {
        EXPECT_EQ(Utf8FromWide(VersionString(block, s.name)), Utf8FromWide(s.value))
            << Utf8FromWide(s.name);
    }
    EXPECT_NE(VersionString(block, L"LegalCopyright").find(L"Quorvatex"), std::wstring::npos);
}

TEST(Artwork, EveryPictureLoadsAtEveryDrawnSize) {
    const struct {
        int size;  // at 96 DPI
        UINT dpi;
        int drawn;
    } kSizes[] = {{16, 96, 16}, {16, 120, 20}, {16, 144, 24}, {16, 192, 32},
                  {32, 96, 32}, {32, 120, 40}, {32, 144, 48}, {32, 192, 64}};
    for (const auto& s : kSizes) {
        SCOPED_TRACE(std::to_string(s.size) + " at " + std::to_string(s.dpi) + " DPI");
        EXPECT_EQ(ui::NearestDrawnSize(s.size, s.dpi), s.drawn) << s.size << " at " << s.dpi;
        const UniqueImageList pictures = ui::LoadPictures(s.size, s.dpi);
        ASSERT_TRUE(pictures);
        EXPECT_EQ(ImageList_GetImageCount(pictures.get()), ui::kPictureCount);
        for (int id : {IDI_PICTURE0, IDI_PICTURE0 + 10, IDI_FOLDER, IDI_APPBUTTON, IDI_LUMENDOCK}) {
            SCOPED_TRACE("icon " + std::to_string(id));
            int drawn = 0;
            const UniqueIcon icon = ui::LoadIconAt(id, s.size, s.dpi, &drawn);
            ASSERT_TRUE(icon) << "icon " << id << " at " << s.drawn;
            ICONINFO info{};
            ASSERT_TRUE(GetIconInfo(icon.get(), &info));
            const UniqueBitmap colour(info.hbmColor);
            const UniqueBitmap mask(info.hbmMask);
            BITMAP bitmap{};
            GetObjectW(colour.get(), sizeof bitmap, &bitmap);
            EXPECT_EQ(bitmap.bmWidth, drawn) << "icon " << id;
            EXPECT_EQ(bitmap.bmBitsPixel, 32) << "icon " << id << ": pictures carry alpha";
        }
    }
}

// Windows XP reads only uncompressed icon entries: every size it may be asked for below 64
// pixels must be one; the larger ones are PNG to keep the program small.
TEST(Artwork, EntriesBelowSixtyFourPixelsAreReadableOnWindowsXp) {
#pragma pack(push, 2)
    struct GroupEntry {
        BYTE width, height, colours, reserved;
        WORD planes, bitCount;
        DWORD cbBytes;
        WORD id;
    };
#pragma pack(pop)
    const HMODULE module = GetModuleHandleW(nullptr);
    std::vector<int> ids{IDI_LUMENDOCK, IDI_APPBUTTON, IDI_FOLDER};
    for (int i = 0; i < ui::kPictureCount; ++i) {
        ids.push_back(IDI_PICTURE0 + i);
    }
    for (int id : ids) {
        SCOPED_TRACE("icon " + std::to_string(id));
        const HRSRC group = FindResourceW(module, MAKEINTRESOURCEW(id), RT_GROUP_ICON);
        ASSERT_NE(group, nullptr);
        const auto* header = static_cast<const WORD*>(LockResource(LoadResource(module, group)));
        ASSERT_NE(header, nullptr);
        const WORD count = header[2];
        ASSERT_GE(SizeofResource(module, group), 6 + count * sizeof(GroupEntry));
        const auto* entries = reinterpret_cast<const GroupEntry*>(header + 3);
        for (WORD e = 0; e < count; ++e) {
            const int size = entries[e].width == 0 ? 256 : entries[e].width;
            SCOPED_TRACE(std::to_string(size) + " px");
            const HRSRC image = FindResourceW(module, MAKEINTRESOURCEW(entries[e].id), RT_ICON);
            ASSERT_NE(image, nullptr);
            const auto* bytes = static_cast<const BYTE*>(LockResource(LoadResource(module, image)));
            ASSERT_GE(SizeofResource(module, image), 8u);
            const bool png = std::memcmp(bytes, "\x89PNG\r\n\x1a\n", 8) == 0;
            EXPECT_EQ(png, size >= 64) << size << " px";
        }
    }
}

}  // namespace
}  // namespace lumendock::test
