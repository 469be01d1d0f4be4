/*
 * Draws the lists page's own pictures into a fresh temporary folder, builds a dialog holding a
 * template list of song rows and a grouped list of singers under letter titles, then either shows
 * the dialog or renders it headless to a PNG. GalleryItems builds every row's controls from a
 * template name. The names it gives its child controls are the ones MakeSongs and MakeSingers look
 * up to fill in text, so the two sides must change together. GalleryItems holds the pictures by
 * reference, so both picture sets must outlive the page. RunListsPage keeps them alive until the
 * dialog has closed and then deletes the folder.
 */
#include "GalleryListsPage.h"

#include <cstdio>
#include <filesystem>
#include <functional>
#include <random>
#include <tuple>

#include "GalleryPictures.h"
#include "platform/clock/Clock.h"
#include "platform/draw/Graphics.h"
#include "platform/draw/Surface.h"
#include "platform/text/Format.h"
#include "platform/text/Utf.h"
#include "platform/ui/UiBackends.h"
#include "platform/ui/UiLoop.h"
#include "ui/controls/CxSkinButton2.h"
#include "ui/controls/CxSkinDialog.h"
#include "ui/controls/CxSkinGroupListCtrl.h"
#include "ui/controls/CxSkinListCtrl2.h"
#include "ui/controls/CxSkinStatic2.h"
#include "ui/controls/IxSkinListCtrl2ItemBuilder.h"

using platform::Rect;

namespace {

// Dialog size in pixels. MakeGalleryPictures draws the shared background at the same 820 by 600.
constexpr int kWidth = 820;
constexpr int kHeight = 600;
// Row count for the template list. The first label's text states the same number, so change both.
constexpr int kRows = 1000;
constexpr std::uint32_t kLabel = 0xFF9AA8D0;
constexpr std::uint32_t kText = 0xFFF2F2F2;
constexpr std::uint32_t kDim = 0xFFB0B8C8;

// The list pictures, drawn here and written where the image cache loads them.
struct ListPictures {
    // Paths of the PNG files MakeListPictures writes. The lists load their skins from these paths,
    // so the folder must still exist while the page is open.
    std::wstring item, itemOver, itemSelected;
    std::wstring singer, singerOver, singerSelected, title;
    std::wstring track, thumb, up, down;
};

// Draws into a new w by h surface with anti-aliasing and writes it as folder/name in PNG form. The
// inner block ends the Graphics before the surface is saved.
std::wstring Save(const std::filesystem::path& folder, const char* name, int w, int h,
                  const std::function<void(platform::Graphics&)>& draw) {
    platform::Surface surface(w, h);
    {
        platform::Graphics g(surface);
        g.SetSmoothing(platform::Smoothing::AntiAlias);
        draw(g);
    }
    const std::wstring path = platform::FromUtf8((folder / name).string());
    surface.SavePng(path);
    return path;
}

void RoundedFill(platform::Graphics& g, float w, float h, std::uint32_t top, std::uint32_t bottom,
                 std::uint32_t border) {
    platform::Path path;
    // The path is inset by one pixel so the one-pixel border stroke stays inside the surface. The
    // gradient still runs over the full height, from top at y 0 to bottom at y h.
    path.AddRoundedRect({1, 1, w - 2, h - 2}, 6);
    g.FillPath(path, platform::Brush::Linear({0, 0}, {0, h}, platform::Color::Argb(top),
                                             platform::Color::Argb(bottom)));
    g.DrawPath(path, platform::Pen{platform::Color::Argb(border), 1.0f});
}

ListPictures MakeListPictures(const std::filesystem::path& folder) {
    ListPictures p;
    auto card = [&](const char* name, int w, int h, std::uint32_t top, std::uint32_t bottom,
                    std::uint32_t border) {
        return Save(folder, name, w, h, [&](platform::Graphics& g) {
            RoundedFill(g, static_cast<float>(w), static_cast<float>(h), top, bottom, border);
        });
    };
    p.item = card("item.png", 150, 72, 0xFF2C3350, 0xFF222840, 0xFF3C4670);
    p.itemOver = card("item-over.png", 150, 72, 0xFF3B4670, 0xFF2E3858, 0xFF7080C0);
    p.itemSelected = card("item-selected.png", 150, 72, 0xFF6A4A20, 0xFF503614, 0xFFFFC060);
    p.singer = card("singer.png", 124, 30, 0xFF28304A, 0xFF20263C, 0xFF343E60);
    p.singerOver = card("singer-over.png", 124, 30, 0xFF3B4670, 0xFF2E3858, 0xFF7080C0);
    p.singerSelected = card("singer-selected.png", 124, 30, 0xFF6A4A20, 0xFF503614, 0xFFFFC060);
    p.title = card("title.png", 250, 24, 0xFF506090, 0xFF404C78, 0xFF6070A0);
    p.track = card("track.png", 10, 40, 0x40FFFFFF, 0x30FFFFFF, 0x20FFFFFF);
    p.thumb = card("thumb.png", 10, 40, 0xE0C0C8E0, 0xE0A0A8C8, 0xFFFFFFFF);
    // Draws a filled triangle in a 10 by 12 surface. For upward the base lies at y 9 and the tip
    // at (5, 3); for downward the base is at y 3 and the tip at (5, 9).
    auto arrow = [&](const char* name, bool upward) {
        return Save(folder, name, 10, 12, [&](platform::Graphics& g) {
            platform::Path path;
            const float y0 = upward ? 9.0f : 3.0f, y1 = upward ? 3.0f : 9.0f;
            path.MoveTo(1, y0);
            path.LineTo(9, y0);
            path.LineTo(5, y1);
            path.Close();
            g.FillPath(path, platform::Brush::Solid(platform::Color::Argb(0xFFD0D8F0)));
        });
    };
    p.up = arrow("up.png", true);
    p.down = arrow("down.png", false);
    return p;
}

// Allocates a control, sets its name, colour and font size, and creates it at r inside parent. The
// name is what FindItemControl and FindControl match on.
template <typename T>
T* Make(CLayerWnd* parent, const std::wstring& name, Rect r, std::uint32_t colour, int size) {
    auto* control = new T();
    control->SetName(name);
    control->SetForeground(colour);
    control->SetFontSize(size);
    control->Create(r, parent, 0);
    return control;
}

// The rows of both lists, built in code the way an item template builds
// them: "Row" (index, title, singer, picture and two buttons), "Singer"
// (one name) and "Letter" (a group title).
class GalleryItems : public IxSkinListCtrl2ItemBuilder {
  public:
    GalleryItems(const GalleryPictures& pictures, const ListPictures& lists)
        : p_(pictures), l_(lists) {}

    // Picks the template from document. "Letter" gives a bold title static 250 by 24. "Singer"
    // gives a 124 by 30 item that ignores rect. Any other value, "Row" included, gives the card
    // laid out in rect.
    CxSkinCtrl* BuildItem(const std::wstring& document, CxSkinCtrl& list,
                          const Rect& rect) override {
        if (document == L"Letter") {
            auto* title = new CxSkinStatic2();
            title->SetName(L"group_singer");
            title->SetSkin(l_.title);
            title->SetForeground(kText);
            title->SetFontSize(14);
            title->SetFontStyle(1);
            title->SetTextAlignment(0);
            title->Create({0, 0, 250, 24}, &list, 0);
            return title;
        }
        const bool singer = document == L"Singer";
        auto* item = new CxSkinListCtrlItem();
        item->SetName(singer ? L"singer" : L"Row");
        item->SetSkinImage(CxSkinListCtrlItem::kNormal, singer ? l_.singer : l_.item);
        item->SetSkinImage(CxSkinListCtrlItem::kOver, singer ? l_.singerOver : l_.itemOver);
        item->SetSkinImage(CxSkinListCtrlItem::kSelected,
                           singer ? l_.singerSelected : l_.itemSelected);
        item->Create(singer ? Rect{0, 0, 124, 30} : rect, &list, 0);
        if (singer) {
            auto* name = Make<CxSkinStatic2>(item, L"name", {10, 0, 120, 30}, kText, 13);
            name->SetTextAlignment(0);
            return item;
        }
        auto* icon = Make<CxSkinStatic2>(item, L"img", {8, 8, 40, 40}, kText, 12);
        icon->SetSkin(p_.photo);
        icon->SetStretchMode(3);
        Make<CxSkinStatic2>(item, L"index", {8, 44, 40, 62}, kDim, 11);
        auto* title = Make<CxSkinStatic2>(item, L"SongName", {46, 6, 146, 24}, kText, 13);
        title->SetTextAlignment(0);
        auto* artist = Make<CxSkinStatic2>(item, L"SingerName", {46, 24, 146, 40}, kDim, 11);
        artist->SetTextAlignment(0);
        // Two buttons, each 46 pixels wide with left edges at 46 and 96. Sing spans 46 to 92 and
        // Get spans 96 to 142, inside the 150-pixel card.
        for (auto [name, text, left] :
             {std::tuple{L"BtnKTV", L"Sing", 46}, std::tuple{L"BtnDownload", L"Get", 96}}) {
            auto* button = Make<CxSkinButton2>(item, name, {left, 44, left + 46, 66}, kText, 12);
            button->SetNormalSkin(p_.button);
            button->SetOverSkin(p_.buttonOver);
            button->SetDownSkin(p_.buttonDown);
            button->SetText(text);
        }
        return item;
    }

  private:
    const GalleryPictures& p_;
    const ListPictures& l_;
};

// Skips a null control. A name missing from a template therefore leaves that text unset instead of
// failing.
void SetText(CxSkinCtrl* control, const std::wstring& text) {
    if (control) {
        control->SetText(text);
    }
}

class ListsPage : public CxSkinDialog {
  public:
    // Create runs after the title, background, size and corner radius are set. It also runs before
    // the labels and lists are made, since those are created as children of this dialog.
    ListsPage(platform::UiLoop& loop, const GalleryPictures& pictures, const ListPictures& lists)
        : CxSkinDialog(loop) {
        SetTitle(L"Vokari UI gallery: lists");
        SetBackgroundImage(pictures.background);
        SetDialogSize(kWidth, kHeight);
        SetCornerRadius(12);
        Create();
        Label(L"Template list: 1,000 rows of six controls, only those in view are active",
              {20, 14, 500, 36});
        Label(L"Grouped list: singers by letter", {520, 14, 800, 36});
        songs_ = MakeSongs(pictures, lists);
        singers_ = MakeSingers(pictures, lists);
    }

    CxSkinListCtrl2* Songs() const { return songs_; }
    CxSkinGroupListCtrl* Singers() const { return singers_; }

  private:
    void Label(const std::wstring& text, Rect r) {
        auto* label = Make<CxSkinStatic2>(this, L"", r, kLabel, 13);
        label->SetText(text);
        label->SetTextAlignment(0);
    }

    // Both lists share the same scroll track, thumb and arrow pictures and the same translucent
    // background colour.
    static void Chrome(CxSkinListCtrl2& list, const ListPictures& l) {
        list.SetScrollImage(CxSkinListCtrl2::kScrollBackground, l.track);
        list.SetScrollImage(CxSkinListCtrl2::kScrollThumb, l.thumb);
        list.SetScrollImage(CxSkinListCtrl2::kUpNormal, l.up);
        list.SetScrollImage(CxSkinListCtrl2::kDownNormal, l.down);
        list.SetBackgroundColor(0x60101420);
    }

    CxSkinListCtrl2* MakeSongs(const GalleryPictures& pictures, const ListPictures& lists) {
        auto* list = new CxSkinListCtrl2();
        list->SetName(L"ResourceList");
        list->SetItemBuilder(std::make_unique<GalleryItems>(pictures, lists));
        list->SetProperty(L"ItemStyle", L"Row");
        list->SetItemSize(150, 72);
        list->SetItemSpacing(6, 6);
        list->SetListMargin(6, 6, 14, 6);
        Chrome(*list, lists);
        list->Create({20, 44, 510, 580}, this, 0);
        // AddItem returns the new row's index k, whose controls are then filled by name. Row 0
        // reads "0001" and row 999 reads "1000". The singer number cycles from 1 to 97, so row 96
        // reads "Singer 97" and row 97 reads "Singer 1" again.
        for (int row = 0; row < kRows; ++row) {
            const int k = list->AddItem(true);
            SetText(list->FindItemControl(k, L"index"), platform::Format(L"{:04d}", row + 1));
            SetText(list->FindItemControl(k, L"SongName"), platform::Format(L"Song {}", row + 1));
            SetText(list->FindItemControl(k, L"SingerName"),
                    platform::Format(L"Singer {}", row % 97 + 1));
        }
        return list;
    }

    CxSkinGroupListCtrl* MakeSingers(const GalleryPictures& pictures, const ListPictures& lists) {
        auto* list = new CxSkinGroupListCtrl();
        list->SetName(L"GroupSingers");
        list->SetItemBuilder(std::make_unique<GalleryItems>(pictures, lists));
        list->SetProperty(L"ItemStyle", L"Singer");
        list->SetProperty(L"TitleStyle", L"Letter");
        list->SetProperty(L"Item.GroupOffsetY", L"10");
        list->SetItemSpacing(4, 4);
        list->SetListMargin(6, 6, 14, 6);
        Chrome(*list, lists);
        list->Create({520, 44, 800, 580}, this, 0);
        const wchar_t* names[] = {L"Ada",  L"Anouk", L"Bram", L"Bea",   L"Bo",   L"Cato", L"Cleo",
                                  L"Daan", L"Dewi",  L"Elin", L"Fenna", L"Gijs", L"Hana"};
        for (const wchar_t* name : names) {
            // A new group starts only when no group exists yet or the last group's title letter
            // differs from this name's first letter. This relies on the names being ordered by
            // first letter. Ada and Anouk share group A, Bram opens B, and the thirteen names give
            // eight groups.
            if (list->GetGroupCount() == 0 ||
                list->GetEntry(list->TitleIndex(list->GetGroupCount() - 1))->GetText()[0] !=
                    name[0]) {
                const int group = list->AddGroup();
                list->GetEntry(list->TitleIndex(group))->SetText(std::wstring(1, name[0]));
            }
            // Each name adds three entries, for 39 in all, reading for example "Ada 1" to "Ada 3".
            // The control looked up is "name" when RowNumberOf(k) is zero and "name_" plus that
            // number otherwise.
            for (int i = 0; i < 3; ++i) {
                const int k = list->AddItem(true);
                SetText(
                    list->GetItem(k)->FindControl(
                        list->RowNumberOf(k) > 0 ? L"name_" + std::to_wstring(list->RowNumberOf(k))
                                                 : std::wstring(L"name")),
                    platform::Format(L"{} {}", name, i + 1));
            }
        }
        return list;
    }

    CxSkinListCtrl2* songs_ = nullptr;
    CxSkinGroupListCtrl* singers_ = nullptr;
};

// Advances the fake clock in 10-unit steps and drains all pending loop work after each step. An ms
// of 20 gives two steps, and 25 gives three because t runs 0, 10 and 20.
void Pump(platform::UiLoop& loop, platform::FakeClock& clock, unsigned ms) {
    for (unsigned t = 0; t < ms; t += 10) {
        clock.Advance(10);
        while (loop.RunPending()) {
        }
    }
}

// Builds the page on the headless backend with a fake clock, so the frame does not depend on real
// time. Returns 1 when the dialog fails to open or the PNG cannot be written, and 0 otherwise.
int Screenshot(const std::string& file, const GalleryPictures& pictures,
               const ListPictures& lists) {
    auto backend = platform::OpenUiBackend(platform::UiBackendChoice::Headless);
    platform::FakeClock clock(1000);
    platform::UiLoop loop(*backend, clock);
    ListsPage page(loop, pictures, lists);
    if (!page.Open()) {
        return 1;
    }
    page.ShowDialog(true);
    // Halfway down the songs, one selected and the pointer over another.
    CxSkinListCtrl2* songs = page.Songs();
    // Adding the current scroll position to row 480's rectangle top and subtracting 6 gives the
    // scroll offset at which that row sits six pixels below the list's visible top. Row 484 is
    // then selected near it.
    songs->ScrollTo(songs->ItemRect(480).top + songs->GetScrollPos() - 6);
    songs->SetCurSel(484);
    page.Singers()->ScrollToGroup(1);
    page.Singers()->SetCurSel(page.Singers()->EntryOf(2, 1));
    // Lets the scroll and selection settle before the pointer moves, so the hover lands on the
    // row's final place.
    Pump(loop, clock, 20);
    const Rect hover = songs->ItemRect(486);
    platform::InputEvent move;
    move.kind = platform::InputKind::MouseMove;
    move.window = page.Window();
    // ItemRect is relative to the list, which was created at (20, 44) in the dialog. Adding that
    // origin plus 30 and 20 puts the pointer inside row 486 in window coordinates.
    move.position = {20 + hover.left + 30, 44 + hover.top + 20};
    loop.DispatchInput(move);
    // Gives hover effects time to run before the last paint, whose back buffer is what gets saved.
    Pump(loop, clock, 40);
    page.PaintWindow();
    if (!page.BackBuffer().SavePng(platform::FromUtf8(file))) {
        std::fprintf(stderr, "vokari-ui-gallery: cannot write %s\n", file.c_str());
        return 1;
    }
    return 0;
}

}  // namespace

bool IsListsPage(const std::string& page) {
    return page == "lists";
}

int RunListsPage(const std::string& file, const GalleryPictures& pictures) {
    // A random suffix keeps concurrent runs from writing into the same folder.
    const auto folder = std::filesystem::temp_directory_path() /
                        ("vokari-gallery-lists-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(folder);
    const ListPictures lists = MakeListPictures(folder);
    int code = 0;
    if (!file.empty()) {
        code = Screenshot(file, pictures, lists);
    } else {
        auto backend = platform::OpenUiBackend();
        platform::UiLoop loop(*backend, platform::SystemClock());
        ListsPage page(loop, pictures, lists);
        page.DoModal();
    }
    // The error_code overload makes a failed cleanup silent instead of throwing, and the exit code
    // is unaffected.
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    return code;
}
