// The folder lists' entries, the checks of the Windows version and how one entry is drawn.
#include <windows.h>

#include <commctrl.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/Errors.h"
#include "base/Gdi.h"
#include "base/Text.h"
#include "shell/FolderComboDrawing.h"
#include "shell/FolderChoices.h"
#include "shell/WindowsVersion.h"
#include "shell/WindowsVersionName.h"
#include "support/CaseName.h"
#include "support/DibCanvas.h"

namespace lumendock::shell {
namespace {

using test::CaseName;

// ---------------------------------------------------------------------------------------------
// Version name, and whether the Windows page is offered

struct VersionCase {
    const char* what;
    DWORD platform, major, minor;
    // Expected GetWindowsVersionName result. Empty means no name is known for that version.
    const wchar_t* name;
    bool win2KOrLater;
    // Expected SystemImageListPath result for the expected name. It is "*.*" for the NT, 95 and 98
    // names and empty for every other name in the table.
    const wchar_t* imageListPath;
};

// On the NT platform, major 5 or higher passes the Win2K gate. On the 9x platform, only minor 90
// passes: 4.90 and 5.90 pass, while 5.0 is refused. The 9x names are pinned per version rather
// than derived from major alone, so 5.0 and 5.90 are both named 95 and 3.95 is named 98.
const VersionCase kVersionCases[] = {
    {"nt 3.51", VER_PLATFORM_WIN32_NT, 3, 51, L"Microsoft Windows NT", false, L"*.*"},
    {"nt 4.0", VER_PLATFORM_WIN32_NT, 4, 0, L"Microsoft Windows NT", false, L"*.*"},
    {"windows 2000", VER_PLATFORM_WIN32_NT, 5, 0, L"Microsoft Windows 2000", true, L""},
    {"windows xp", VER_PLATFORM_WIN32_NT, 5, 1, L"Microsoft Windows XP", true, L""},
    {"server 2003", VER_PLATFORM_WIN32_NT, 5, 2, L"Microsoft Windows Server 2003", true, L""},
    {"nt 5.3 is unnamed", VER_PLATFORM_WIN32_NT, 5, 3, L"", true, L""},
    {"vista", VER_PLATFORM_WIN32_NT, 6, 0, L"Microsoft Windows Vista", true, L""},
    {"windows 7 is unnamed", VER_PLATFORM_WIN32_NT, 6, 1, L"", true, L""},
    {"windows 10 is unnamed", VER_PLATFORM_WIN32_NT, 10, 0, L"", true, L""},
    {"windows 95", VER_PLATFORM_WIN32_WINDOWS, 4, 0, L"Microsoft Windows 95", false, L"*.*"},
    {"windows 98", VER_PLATFORM_WIN32_WINDOWS, 4, 10, L"Microsoft Windows 98", false, L"*.*"},
    {"windows me", VER_PLATFORM_WIN32_WINDOWS, 4, 90, L"Microsoft Windows ME", true, L""},
    // Both conditions at once: a higher major with a low minor is not ME or later.
    {"9x 5.0 named 95 and refused", VER_PLATFORM_WIN32_WINDOWS, 5, 0, L"Microsoft Windows 95",
     false, L"*.*"},
    {"9x 5.90 named 95 and passed", VER_PLATFORM_WIN32_WINDOWS, 5, 90, L"Microsoft Windows 95",
     true, L"*.*"},
    {"9x 3.95 named 98", VER_PLATFORM_WIN32_WINDOWS, 3, 95, L"Microsoft Windows 98", false, L"*.*"},
    {"win32s", VER_PLATFORM_WIN32s, 3, 11, L"Win32s", false, L""},
    {"unknown platform", 7, 6, 0, L"Win32s", false, L""},
};

class VersionTest : public ::testing::TestWithParam<VersionCase> {};

// Checks all three functions on one version value. The image-list path is derived from the
// computed name, not from the version.
TEST_P(VersionTest, NameGateAndImageListPath) {
    const VersionCase& c = GetParam();
    const WindowsVersion version{c.platform, c.major, c.minor};
    const std::wstring name = GetWindowsVersionName(version);
    EXPECT_EQ(Utf8FromWide(name), Utf8FromWide(c.name));
    EXPECT_EQ(IsWin2KOrLater(version), c.win2KOrLater);
    EXPECT_EQ(Utf8FromWide(SystemImageListPath(name)), Utf8FromWide(c.imageListPath));
}

INSTANTIATE_TEST_SUITE_P(Cases, VersionTest, ::testing::ValuesIn(kVersionCases), CaseName());

// A failed query is passed as std::nullopt. It must fail the gate and produce an empty name rather
// than throw.
TEST(VersionQuery, FailedQueryIsNotWin2KAndHasNoName) {
    EXPECT_FALSE(IsWin2KOrLater(std::nullopt));
    EXPECT_EQ(GetWindowsVersionName(std::nullopt), L"");
}

// Uses the machine's own version. The argument-less IsWin2KOrLater must agree with the NT platform
// the query reported.
TEST(VersionQuery, WineReportsAnNtVersionThatPassesTheGate) {
    const auto version = QueryWindowsVersion();
    ASSERT_TRUE(version.has_value());
    EXPECT_EQ(version->platformId, static_cast<DWORD>(VER_PLATFORM_WIN32_NT));
    EXPECT_TRUE(IsWin2KOrLater());
}

// ---------------------------------------------------------------------------------------------
// Filling a folder list

class ComboFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // CBS_HASSTRINGS lets TextAt read entries back with CB_GETLBTEXT. CBS_SORT makes the
        // control order entries by text, which is why the expected order below is alphabetical
        // while lookups follow kSpecialFolderChoices.
        combo_ = CreateWindowExW(
            0, WC_COMBOBOXW, L"",
            WS_POPUP | CBS_DROPDOWNLIST | CBS_OWNERDRAWVARIABLE | CBS_HASSTRINGS | CBS_SORT, 0, 0,
            200, 300, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
        // ASSERT in SetUp stops the test, so later code never sends messages to a null handle.
        ASSERT_NE(combo_, nullptr);
    }
    void TearDown() override { DestroyWindow(combo_); }

    std::wstring TextAt(int index) const {
        // 64 characters is enough for every folder name used here. The zero fill gives an empty
        // result if the index is out of range.
        wchar_t buffer[64] = {};
        SendMessageW(combo_, CB_GETLBTEXT, static_cast<WPARAM>(index),
                     reinterpret_cast<LPARAM>(buffer));
        return buffer;
    }

    HWND combo_ = nullptr;
};

// The lookup returns 100 + CSIDL, so each item's icon index can be traced back to its own CSIDL,
// for example Desktop (0) → 100 and Startup (7) → 107.
TEST_F(ComboFixture, FillListsEveryFolderSortedWithEachItemBesideItsName) {
    std::vector<int32_t> asked;
    SpecialFolderItems items;
    FillFolderList(
        combo_,
        [&](int32_t csidl) {
            asked.push_back(csidl);
            return 100 + csidl;
        },
        items);

    const wchar_t* const kSorted[] = {
        L"Desktop",        L"Favorites",  L"History",     L"Internet",  L"My Computer",
        L"My Documents",   L"My Music",   L"My Pictures", L"My Videos", L"Network Neighborhood",
        L"Network Places", L"Printers",   L"Programs",    L"Recent",    L"Recycle Bin",
        L"Send To",        L"Start Menu", L"Startup"};
    ASSERT_EQ(SendMessageW(combo_, CB_GETCOUNT, 0, 0), 18);
    // Filling also selects the first sorted entry.
    EXPECT_EQ(SendMessageW(combo_, CB_GETCURSEL, 0, 0), 0);
    ASSERT_EQ(items.size(), 18u);
    for (int i = 0; i < 18; ++i) {
        const SpecialFolder* item = SpecialFolderAt(combo_, i);
        ASSERT_NE(item, nullptr) << "entry " << i;
        EXPECT_EQ(Utf8FromWide(TextAt(i)), Utf8FromWide(kSorted[i])) << "entry " << i;
        EXPECT_EQ(Utf8FromWide(item->displayName), Utf8FromWide(kSorted[i])) << "entry " << i;
        EXPECT_EQ(item->iconIndex, 100 + item->csidl) << "entry " << i;
    }
    // The order of the choices in the lookups, and a few numbers pinned down.
    ASSERT_EQ(asked.size(), 18u);
    // Lookups happen in kSpecialFolderChoices order, one per choice, independent of the sorted
    // order in the control.
    for (size_t i = 0; i < asked.size(); ++i) {
        SCOPED_TRACE("lookup " + std::to_string(i));
        EXPECT_EQ(asked[i], kSpecialFolderChoices[i].csidl);
    }
    // The sorted position of each entry is fixed by its text, so these pin specific CSIDLs to
    // names.
    EXPECT_EQ(SpecialFolderAt(combo_, 0)->csidl, 0);    // Desktop
    EXPECT_EQ(SpecialFolderAt(combo_, 3)->csidl, 1);    // Internet
    EXPECT_EQ(SpecialFolderAt(combo_, 9)->csidl, 18);   // Network Neighborhood
    EXPECT_EQ(SpecialFolderAt(combo_, 10)->csidl, 19);  // Network Places
    EXPECT_EQ(SpecialFolderAt(combo_, 17)->csidl, 7);   // Startup
}

// RememberingLookup calls the wrapped function once per CSIDL across every fill that uses it,
// including CSIDL 10, whose -1 answer is remembered as well.
TEST_F(ComboFixture, ListsOfOneStartShareTheAnswersButNotTheItems) {
    std::map<int32_t, int> asked;
    const IconIndexLookup lookup = RememberingLookup([&](int32_t csidl) {
        ++asked[csidl];
        return csidl == 10 ? -1 : 200 + csidl;  // a folder without an icon is remembered too
    });
    SpecialFolderItems items;
    FillFolderList(combo_, lookup, items);
    // The same SpecialFolderItems receives both fills' objects, so it ends up holding 36 items.
    FillFolderList(combo_, lookup, items);  // a second list, here the same control twice over
    EXPECT_EQ(asked.size(), 18u);
    for (const auto& [csidl, times] : asked) {
        EXPECT_EQ(times, 1) << "CSIDL " << csidl;
    }
    ASSERT_EQ(items.size(), 36u);
    for (size_t i = 0; i < 18; ++i) {
        SCOPED_TRACE("item " + std::to_string(i));
        // Items i and i + 18 have the same CSIDL because both fills append in the same order. They
        // are still separate objects that share only the looked-up index.
        EXPECT_NE(items[i].get(), items[i + 18].get());
        EXPECT_EQ(items[i]->iconIndex, items[i + 18]->iconIndex);
        EXPECT_EQ(items[i]->iconIndex, items[i]->csidl == 10 ? -1 : 200 + items[i]->csidl);
    }
}

TEST_F(ComboFixture, UnlookedListAsksForEachIconOnceWhenFirstWanted) {
    SpecialFolderItems items;
    // Fills the same 18 entries without any lookup. Each item starts at kIconNotLookedUp.
    FillFolderListUnlooked(combo_, items);
    ASSERT_EQ(SendMessageW(combo_, CB_GETCOUNT, 0, 0), 18);
    EXPECT_EQ(SendMessageW(combo_, CB_GETCURSEL, 0, 0), 0);
    for (int i = 0; i < 18; ++i) {
        ASSERT_NE(SpecialFolderAt(combo_, i), nullptr) << "entry " << i;
        EXPECT_EQ(SpecialFolderAt(combo_, i)->iconIndex, kIconNotLookedUp) << "entry " << i;
    }
    std::map<int32_t, int> asked;
    // Plain lookup with no memory of its own. Any caching seen below must therefore come from
    // IconIndexOf storing the result in the item.
    const IconIndexLookup lookup = [&](int32_t csidl) {
        ++asked[csidl];
        return csidl == 10 ? -1 : 300 + csidl;  // a folder without an icon is kept too
    };
    // The second round proves the stored values are reused. The lookup for CSIDL 10 is asked only
    // once, which shows kIconNotLookedUp differs from the -1 it returns.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE("round " + std::to_string(round + 1));
        for (int i = 0; i < 18; ++i) {
            SCOPED_TRACE("entry " + std::to_string(i));
            SpecialFolder& item = *SpecialFolderAt(combo_, i);
            EXPECT_EQ(IconIndexOf(item, lookup), item.csidl == 10 ? -1 : 300 + item.csidl);
            EXPECT_EQ(item.iconIndex, item.csidl == 10 ? -1 : 300 + item.csidl);
        }
    }
    EXPECT_EQ(asked.size(), 18u);
    for (const auto& [csidl, times] : asked) {
        EXPECT_EQ(times, 1) << "CSIDL " << csidl;
    }
}

// Uses real shell icons. Desktop (0), Startup (7 is Startup; 17 checked here) and CSIDL 5 must get
// an icon. Other folders may legitimately get -1.
TEST_F(ComboFixture, RealShellGivesIconsAndAnUnlocatableFolderStillListed) {
    const UniqueImageList icons = CreateFolderIconList();
    ASSERT_TRUE(icons);
    const IconIndexLookup lookup = ExtractingIconLookup(icons.get(), nullptr);
    SpecialFolderItems items;
    FillFolderList(combo_, lookup, items);
    ASSERT_EQ(items.size(), 18u);
    std::set<int32_t> indexes;
    for (const auto& item : items) {
        // Only CSIDLs 0, 17 and 5 are required to have icons. Any other folder may have none on
        // the test machine.
        if (item->csidl == 0 || item->csidl == 17 || item->csidl == 5) {
            EXPECT_GE(item->iconIndex, 0) << Utf8FromWide(item->displayName);
        }
        if (item->iconIndex >= 0) {
            // Each folder's icon is added to the list once, at an index of its own.
            EXPECT_TRUE(indexes.insert(item->iconIndex).second) << Utf8FromWide(item->displayName);
        }
    }
    // Every image in the list belongs to exactly one folder, so the image count equals the number
    // of distinct non-negative indexes.
    EXPECT_EQ(ImageList_GetImageCount(icons.get()), static_cast<int>(indexes.size()));
    SpecialFolderItems more;
    // 0x7F is a CSIDL that no folder answers to. The entry is still added, with icon index -1,
    // taking the count from 18 to 19.
    AddSpecialFolder(combo_, 0x7F, L"Nowhere", lookup, more);
    ASSERT_EQ(more.size(), 1u);
    EXPECT_EQ(more[0]->iconIndex, -1);
    EXPECT_EQ(SendMessageW(combo_, CB_GETCOUNT, 0, 0), 19);
}

// Subclass procedure that fails every CB_ADDSTRING with CB_ERRSPACE. Every other message goes to
// the original procedure kept in the "base" property.
LRESULT CALLBACK RefusingComboProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == CB_ADDSTRING) {
        return CB_ERRSPACE;
    }
    const auto base = reinterpret_cast<WNDPROC>(GetPropW(hwnd, L"base"));
    return CallWindowProcW(base, hwnd, message, wParam, lParam);
}

TEST_F(ComboFixture, ListThatRefusesAnEntryRaisesAndKeepsNothing) {
    // SetWindowLongPtrW returns the previous procedure, which is stored under "base" for
    // RefusingComboProc to forward to.
    SetPropW(combo_, L"base",
             reinterpret_cast<HANDLE>(SetWindowLongPtrW(
                 combo_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&RefusingComboProc))));
    SpecialFolderItems items;
    try {
        AddSpecialFolder(
            combo_, 5, L"My Documents", [](int32_t) { return 3; }, items);
        FAIL() << "no error";
    } catch (const Exception& e) {
        // A refused insert surfaces as an Exception with this message. The items vector stays
        // empty, so nothing is kept for an entry that never reached the control.
        EXPECT_EQ(Utf8FromWide(e.Message()), "Unable to insert a line");
    }
    EXPECT_TRUE(items.empty());
    // Restores the original procedure and drops the property before TearDown destroys the window.
    SetWindowLongPtrW(combo_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(GetPropW(combo_, L"base")));
    RemovePropW(combo_, L"base");
}

TEST_F(ComboFixture, DetachLeavesEntriesWithoutItems) {
    SpecialFolderItems items;
    FillFolderList(
        combo_, [](int32_t) { return -1; }, items);
    // Entries keep their text but no longer lead to items. Each SpecialFolderAt returns null,
    // while the items vector still owns the objects.
    DetachSpecialFolders(combo_);
    EXPECT_EQ(SendMessageW(combo_, CB_GETCOUNT, 0, 0), 18);
    for (int i = 0; i < 18; ++i) {
        EXPECT_EQ(SpecialFolderAt(combo_, i), nullptr) << "entry " << i;
    }
}

// ---------------------------------------------------------------------------------------------
// Drawing one entry, on a memory DC

// A 16 × 16 icon: a 10 × 10 square whose left half is pure red and right half blue, in the middle
// of an otherwise transparent picture.
HICON MakeTestIcon(int size) {
    // Colour pixels start as 0, fully transparent. The mask starts all ones, which marks every
    // pixel transparent.
    std::vector<uint32_t> colour(static_cast<size_t>(size * size), 0);
    // One bit per pixel. A 16-pixel row is 2 bytes, which keeps rows word-aligned as CreateBitmap
    // requires and lets a plain pixel index divided by 8 find the byte.
    std::vector<uint8_t> mask(static_cast<size_t>(size * size / 8), 0xFF);
    for (int y = 3; y < 13; ++y) {
        for (int x = 3; x < 13; ++x) {
            // Columns 3–7 get red and columns 8–12 get blue, each with alpha 0xFF.
            colour[static_cast<size_t>(y * size + x)] = x < 8 ? 0xFFFF0000 : 0xFF0000FF;
            // The most significant bit is the leftmost pixel. Clearing the bit makes that pixel
            // opaque.
            mask[static_cast<size_t>((y * size + x) / 8)] &=
                static_cast<uint8_t>(~(0x80 >> (x % 8)));
        }
    }
    UniqueBitmap colourBitmap(CreateBitmap(size, size, 1, 32, colour.data()));
    UniqueBitmap maskBitmap(CreateBitmap(size, size, 1, 1, mask.data()));
    // CreateIconIndirect copies the bitmaps, so both UniqueBitmaps may free theirs when this
    // function returns.
    ICONINFO info{TRUE, 0, 0, maskBitmap.get(), colourBitmap.get()};
    return CreateIconIndirect(&info);
}

// A canvas whose untouched pixels show a sentinel colour.
struct Canvas : test::DibCanvas {
    static constexpr COLORREF kSentinel = RGB(0x12, 0x34, 0x56);
    Canvas(int width, int height) : DibCanvas(width, height, 0x00123456) {}
    // The leftmost column in [top, bottom) holding a pixel other than `background`, from x0 on.
    int FirstInk(int x0, int top, int bottom, COLORREF background) const {
        for (int x = x0; x < Width(); ++x)
            for (int y = top; y < bottom; ++y)
                if (At(x, y) != background)
                    return x;
        return -1;
    }
};

struct DrawCase {
    const char* what;
    COLORREF brush;
    COLORREF text;
    // False passes a null image list instead of the one holding the test icon.
    bool withIcon;
    // The list holds one image, so only 0 is valid. 1 is past the end and -1 is negative.
    int iconIndex;
};

const DrawCase kDrawCases[] = {
    {"plain entry on white", RGB(255, 255, 255), RGB(0, 0, 0), true, 0},
    {"selected entry on the highlight", RGB(0, 120, 215), RGB(255, 255, 255), true, 0},
    {"disabled list on app workspace", RGB(171, 171, 171), RGB(191, 205, 219), true, 0},
    {"no image list", RGB(255, 255, 255), RGB(0, 0, 0), false, 0},
    {"index past the list", RGB(255, 255, 255), RGB(0, 0, 0), true, 1},
    {"negative index", RGB(255, 255, 255), RGB(0, 0, 0), true, -1},
};

class DrawTest : public ::testing::TestWithParam<DrawCase> {};

TEST_P(DrawTest, IconTextAndColoursLandWhereTheyBelong) {
    const DrawCase& c = GetParam();
    // 16 × 16 list whose only image, at index 0, is the test icon.
    HIMAGELIST list = ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, 1, 0);
    UniqueIcon icon(MakeTestIcon(16));
    ImageList_AddIcon(list, icon.get());

    Canvas canvas(200, 40);
    // Top 5, bottom 21, so the entry is 16 rows high and 180 columns wide.
    const RECT rect{10, 5, 190, 21};  // a 16-pixel entry
    const int textLeft = DrawFolderEntry(canvas.Dc(), rect, c.withIcon ? list : nullptr,
                                         c.iconIndex, L"My Documents", {c.brush, c.text});
    // An icon is drawn only when a list is given and the index names its one image. Otherwise
    // DrawFolderEntry leaves out the icon's width.
    const bool iconDrawn = c.withIcon && c.iconIndex == 0;

    // Text starts 8 pixels past the icon width: 10 + 16 + 8 = 34 with an icon, and 10 + 8 = 18
    // without.
    EXPECT_EQ(textLeft, rect.left + (iconDrawn ? 16 : 0) + 8);
    // The brush covers the rectangle; only the icon reaches past it.
    EXPECT_EQ(canvas.At(rect.left, rect.top), c.brush);
    EXPECT_EQ(canvas.At(rect.right - 1, rect.bottom - 1), c.brush);
    // Nothing is painted left of the rectangle.
    EXPECT_EQ(canvas.At(rect.left - 1, rect.top), Canvas::kSentinel);
    if (iconDrawn) {
        // The icon on its white background, two pixels in from the corner and so two rows
        // lower than the rectangle; its red pixels take the brush colour, its blue ones stay.
        EXPECT_EQ(canvas.At(rect.left + 2, rect.top + 2), RGB(255, 255, 255));
        // The icon covers columns left+2 to left+17 and rows top+2 to top+17, which is row 22, one
        // row below rect.bottom.
        EXPECT_EQ(canvas.At(rect.left + 17, rect.top + 17), RGB(255, 255, 255));
        // One column past the icon at that row is outside both the icon and the brush.
        EXPECT_EQ(canvas.At(rect.left + 18, rect.top + 17), Canvas::kSentinel);
        // Pixel (4, 6) of the icon lies in the red half (columns 3–7), so it must show the brush
        // colour. Pixel (10, 6) lies in the blue half and must stay pure blue.
        EXPECT_EQ(canvas.At(rect.left + 2 + 4, rect.top + 2 + 6), c.brush);
        EXPECT_EQ(canvas.At(rect.left + 2 + 10, rect.top + 2 + 6), RGB(0, 0, 255));
    } else {
        EXPECT_EQ(canvas.At(rect.left + 2, rect.top + 2), c.brush);
    }
    // The name from textLeft on, at the top, in the text colour.
    const int ink =
        canvas.FirstInk(rect.left + (iconDrawn ? 18 : 0), rect.top, rect.bottom, c.brush);
    // Starting the scan at left+18 skips the icon. Up to 3 columns of slack allow for the first
    // glyph's side bearing.
    EXPECT_GE(ink, textLeft);
    EXPECT_LE(ink, textLeft + 3);
    bool textColourSeen = false;
    // At least one pixel of the name must be exactly the text colour, including in the disabled
    // case where it differs from the brush only slightly.
    for (int x = textLeft; x < rect.right; ++x)
        for (int y = rect.top; y < rect.bottom; ++y)
            textColourSeen = textColourSeen || canvas.At(x, y) == c.text;
    EXPECT_TRUE(textColourSeen);
    ImageList_Destroy(list);
}

INSTANTIATE_TEST_SUITE_P(Cases, DrawTest, ::testing::ValuesIn(kDrawCases), CaseName());

// The image list is 24 × 24 but holds a 16-pixel icon. The text offset follows the list's image
// width, giving 24 + 8 = 32 from a left edge of 0.
TEST(DrawLargerIcons, TextMovesWithTheIconWidth) {
    HIMAGELIST list = ImageList_Create(24, 24, ILC_COLOR32 | ILC_MASK, 1, 0);
    UniqueIcon icon(MakeTestIcon(16));
    ImageList_AddIcon(list, icon.get());
    Canvas canvas(200, 40);
    const RECT rect{0, 0, 200, 16};
    EXPECT_EQ(
        DrawFolderEntry(canvas.Dc(), rect, list, 0, L"Desktop", {RGB(255, 255, 255), RGB(0, 0, 0)}),
        24 + 8);
    ImageList_Destroy(list);
}

}  // namespace
}  // namespace lumendock::shell
