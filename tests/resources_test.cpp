// The resources the executable carries: manifest, version record, icons and pictures. This test
// program is linked with the same resource script as the program.
#include <windows.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/Gdi.h"
#include "base/Text.h"
#include "support/DibCanvas.h"
#include "ui/controls/Artwork.h"
#include "ui/controls/ResourceIds.h"

namespace lumendock::test {
namespace {

// Resource type 24 is RT_MANIFEST, and id 1 is the manifest a process reads at start; an empty
// string means none was found, which the caller asserts against.
std::string ManifestText() {
    const HMODULE self = GetModuleHandleW(nullptr);
    HRSRC found = FindResourceW(self, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
    if (found == nullptr) {
        return {};
    }
    const HGLOBAL loaded = LoadResource(self, found);
    const auto* bytes = static_cast<const char*>(LockResource(loaded));
    // Resource data carries no terminator, so its length comes from SizeofResource.
    return std::string(bytes, SizeofResource(self, found));
}

TEST(Manifest, NamesTheProgramAsksForNoElevationAndLoadsCommonControls6) {
    const std::string manifest = ManifestText();
    ASSERT_FALSE(manifest.empty());
    // Matched as plain substrings, not parsed XML, so attribute order, quoting and spacing must
    // appear exactly as written.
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
    // Asking for administrator rights anywhere in the manifest fails the test.
    EXPECT_EQ(manifest.find("requireAdministrator"), std::string::npos);
}

// Returns the marker "<missing>" when the string is absent, so a missing entry shows up plainly in
// the comparison.
std::wstring VersionString(const std::vector<BYTE>& block, const wchar_t* name) {
    const std::wstring path = std::wstring(L"\\StringFileInfo\\040904E4\\") + name;
    void* value = nullptr;
    UINT cch = 0;
    if (!VerQueryValueW(block.data(), path.c_str(), &value, &cch) || value == nullptr) {
        return L"<missing>";
    }
    // The value is read up to its NUL; cch is not used.
    return std::wstring(static_cast<const wchar_t*>(value));
}

TEST(VersionRecord, CarriesTheProductsNumbersAndTexts) {
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    DWORD handle = 0;
    // The handle output is not needed; GetFileVersionInfoW is passed 0 in its place.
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

// The entries of an icon resource, as its group directory lists them.
struct IconEntry {
    int size;
    bool png;
};

// A group icon resource starts with three WORDs (reserved, type, count) followed by one 14-byte
// entry per image, packed at 2 bytes; each entry's id names an RT_ICON resource.
std::vector<IconEntry> IconEntries(int id) {
#pragma pack(push, 2)
    struct GroupEntry {
        BYTE width, height, colours, reserved;
        WORD planes, bitCount;
        DWORD cbBytes;
        WORD id;
    };
#pragma pack(pop)
    const HMODULE module = GetModuleHandleW(nullptr);
    std::vector<IconEntry> found;
    const HRSRC group = FindResourceW(module, MAKEINTRESOURCEW(id), RT_GROUP_ICON);
    const auto* header =
        group != nullptr ? static_cast<const WORD*>(LockResource(LoadResource(module, group)))
                         : nullptr;
    EXPECT_NE(header, nullptr) << "icon " << id;
    // The resource must hold the 6-byte header and count × 14 bytes of entries before any entry is
    // read.
    if (header == nullptr || SizeofResource(module, group) < 6 + header[2] * sizeof(GroupEntry)) {
        return found;
    }
    // header + 3 skips the three header WORDs.
    const auto* entries = reinterpret_cast<const GroupEntry*>(header + 3);
    for (WORD e = 0; e < header[2]; ++e) {
        const HRSRC image = FindResourceW(module, MAKEINTRESOURCEW(entries[e].id), RT_ICON);
        const auto* bytes =
            image != nullptr ? static_cast<const BYTE*>(LockResource(LoadResource(module, image)))
                             : nullptr;
        EXPECT_TRUE(bytes != nullptr && SizeofResource(module, image) >= 8) << "icon " << id;
        // The 8-byte PNG signature at the start of an image marks it as PNG; otherwise it is an
        // uncompressed entry.
        const bool png = bytes != nullptr && SizeofResource(module, image) >= 8 &&
                         std::memcmp(bytes, "\x89PNG\r\n\x1a\n", 8) == 0;
        // In an icon directory a width of 0 stands for 256 pixels.
        found.push_back({entries[e].width == 0 ? 256 : entries[e].width, png});
    }
    return found;
}

// The tabs show their pictures at 16 pixels at 96 DPI, the ribbon its commands' at 32. Each list
// holds the pictures it shows, each at its own index, at the size drawn for the DPI.
TEST(Artwork, EachListHoldsThePicturesItShowsAtTheDrawnSize) {
    const struct {
        const char* what;
        const ui::PictureList& list;
        UINT dpi;
        int drawn;
    } kCases[] = {
        {"tabs", ui::kTabPictures, 96, 16},      {"tabs", ui::kTabPictures, 120, 20},
        {"tabs", ui::kTabPictures, 144, 24},     {"tabs", ui::kTabPictures, 192, 32},
        {"tabs", ui::kTabPictures, 240, 40},     {"tabs", ui::kTabPictures, 288, 48},
        {"tabs", ui::kTabPictures, 384, 64},     {"ribbon", ui::kRibbonPictures, 96, 32},
        {"ribbon", ui::kRibbonPictures, 120, 40}, {"ribbon", ui::kRibbonPictures, 144, 48},
        {"ribbon", ui::kRibbonPictures, 192, 64},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(std::string(c.what) + " at " + std::to_string(c.dpi) + " DPI");
        // The drawn size scales with DPI from 96, e.g. 16 at 120 DPI gives 16 × 120 / 96 = 20.
        EXPECT_EQ(ui::NearestDrawnSize(c.list.size, c.dpi), c.drawn);
        const UniqueImageList pictures = ui::LoadPictures(c.list, c.dpi);
        ASSERT_TRUE(pictures);
        int width = 0;
        int height = 0;
        ImageList_GetIconSize(pictures.get(), &width, &height);
        EXPECT_EQ(width, c.drawn);
        // Every list holds all kPictureCount pictures, each at its own index, though only those it
        // shows are checked against their icons.
        ASSERT_EQ(ImageList_GetImageCount(pictures.get()), ui::kPictureCount);
        for (const ui::Picture picture : c.list.shown) {
            const UniqueIcon icon = ui::LoadIconAt(IDI_PICTURE0 + picture, c.list.size, c.dpi);
            EXPECT_TRUE(DrawsAsIcon(pictures.get(), picture, icon.get())) << "picture " << picture;
        }
    }
}

// Each picture is drawn at exactly the sizes its list shows it at, from 96 DPI up to 480 (500 %):
// none is stretched, and none carries a size that nothing shows. Every picture is in one list.
TEST(Artwork, EachPictureIsDrawnAtTheSizesItsListShowsItAt) {
    std::set<int> listed;
    for (const ui::PictureList* list : {&ui::kTabPictures, &ui::kRibbonPictures}) {
        std::set<int> shownAt;
        // Each DPI from 96 to 480 is tried one by one, collecting the distinct sizes the list is
        // ever drawn at.
        for (UINT dpi = 96; dpi <= 480; ++dpi) {
            shownAt.insert(ui::NearestDrawnSize(list->size, dpi));
        }
        for (const ui::Picture picture : list->shown) {
            SCOPED_TRACE("picture " + std::to_string(picture));
            // insert gives false when an earlier list already holds the picture.
            EXPECT_TRUE(listed.insert(picture).second) << "in both lists";
            std::set<int> drawn;
            for (const IconEntry& entry : IconEntries(IDI_PICTURE0 + picture)) {
                drawn.insert(entry.size);
            }
            // Exact equality: no size that is shown is missing, and no extra size is stored.
            EXPECT_EQ(drawn, shownAt);
        }
    }
    EXPECT_EQ(listed.size(), static_cast<size_t>(ui::kPictureCount)) << "a picture in no list";
}

// The folder glyph, the application button and the program icon, at each DPI's drawn size.
TEST(Artwork, TheOtherIconsLoadAtTheDrawnSize) {
    const struct {
        int id;
        int size;  // at 96 DPI
    } kIcons[] = {{IDI_FOLDER, 16}, {IDI_APPBUTTON, 32}, {IDI_LUMENDOCK, 16}, {IDI_LUMENDOCK, 32}};
    for (const auto& i : kIcons) {
        for (const UINT dpi : {96u, 120u, 144u, 192u}) {
            SCOPED_TRACE("icon " + std::to_string(i.id) + " at " + std::to_string(i.size) +
                         " px, " + std::to_string(dpi) + " DPI");
            int drawn = 0;
            // drawn receives the size the icon was loaded at, which must match NearestDrawnSize.
            const UniqueIcon icon = ui::LoadIconAt(i.id, i.size, dpi, &drawn);
            ASSERT_TRUE(icon);
            EXPECT_EQ(drawn, ui::NearestDrawnSize(i.size, dpi));
            ICONINFO info{};
            ASSERT_TRUE(GetIconInfo(icon.get(), &info));
            // GetIconInfo hands back new bitmaps that the caller must delete; the wrappers free
            // them.
            const UniqueBitmap colour(info.hbmColor);
            const UniqueBitmap mask(info.hbmMask);
            BITMAP bitmap{};
            GetObjectW(colour.get(), sizeof bitmap, &bitmap);
            EXPECT_EQ(bitmap.bmWidth, drawn);
            EXPECT_EQ(bitmap.bmBitsPixel, 32) << "pictures carry alpha";
        }
    }
}

// Windows XP reads only uncompressed icon entries: every size it may be asked for below 64
// pixels must be one; the larger ones are PNG to keep the program small.
TEST(Artwork, EntriesBelowSixtyFourPixelsAreReadableOnWindowsXp) {
    std::vector<int> ids{IDI_LUMENDOCK, IDI_APPBUTTON, IDI_FOLDER};
    for (int i = 0; i < ui::kPictureCount; ++i) {
        ids.push_back(IDI_PICTURE0 + i);
    }
    for (int id : ids) {
        SCOPED_TRACE("icon " + std::to_string(id));
        const std::vector<IconEntry> entries = IconEntries(id);
        EXPECT_FALSE(entries.empty());
        for (const IconEntry& entry : entries) {
            // An entry must be PNG exactly when it is 64 pixels or larger.
            EXPECT_EQ(entry.png, entry.size >= 64) << entry.size << " px";
        }
    }
}

}  // namespace
}  // namespace lumendock::test
