/*
 * Builds a dialog page of skinned controls (sliders, scroll bars, a scrolled panel, tabs, text
 * boxes, combo boxes, a list box, pop-up menus) and shows each in a typical state. The page is its
 * own listener for every control and reports each event in a status label at the bottom. Run
 * interactively, it opens the page as a modal dialog on the system backend. Given a file name, it
 * runs headless with a fake clock: it opens the dialog, hovers the tabs, sets up either a
 * selection with an open menu or an input composition with an open drop list, pumps the loop,
 * composites the dialog and its visible pop-ups into one taller surface and saves that as PNG.
 */
#include "GalleryControlsPage.h"

#include <cstdio>
#include <memory>
#include <vector>

#include "GalleryPictures.h"
#include "platform/clock/Clock.h"
#include "platform/draw/Graphics.h"
#include "platform/draw/Surface.h"
#include "platform/text/Format.h"
#include "platform/text/Utf.h"
#include "platform/ui/UiBackends.h"
#include "platform/ui/UiLoop.h"
#include "platform/ui/UiMessages.h"
#include "ui/controls/CxSkinComboBox.h"
#include "ui/controls/CxSkinDialog.h"
#include "ui/controls/CxSkinDropList.h"
#include "ui/controls/CxSkinListBox.h"
#include "ui/controls/CxSkinMenu.h"
#include "ui/controls/CxSkinPanel.h"
#include "ui/controls/CxSkinScrollbar.h"
#include "ui/controls/CxSkinSlider.h"
#include "ui/controls/CxSkinStatic2.h"
#include "ui/controls/CxSkinTab.h"
#include "ui/controls/CxSkinTextBox.h"
#include "ui/controls/IxSkinComboBoxListener.h"
#include "ui/controls/IxSkinListBoxListener.h"
#include "ui/controls/IxSkinMenuItem.h"
#include "ui/controls/IxSkinMenuListener.h"
#include "ui/controls/IxSkinSliderListener.h"
#include "ui/controls/IxSkinTabListener.h"
#include "ui/controls/IxSkinTextBoxListener.h"

using platform::Rect;

namespace {

// The dialog's size; the screenshot surface and the status label's position are derived from it.
constexpr int kWidth = 820;
constexpr int kHeight = 600;
// Extra rows below the dialog in the screenshot, so a pop-up drawn past the bottom edge is not cut
// off.
constexpr int kPopupRoom = 40;
// ARGB colours: kLabel for captions, kText as every control's default foreground (see Add).
constexpr std::uint32_t kLabel = 0xFF9AA8D0;
constexpr std::uint32_t kText = 0xFFF2F2F2;

// Controls are created with new and passed to Create with the dialog or a panel as parent; the
// page keeps raw pointers only to those it touches later, and owns just the current pop-up menu.
class ControlsPage : public CxSkinDialog,
                     public IxSkinSliderListener,
                     public IxSkinTextBoxListener,
                     public IxSkinMenuListener,
                     public IxSkinTabListener,
                     public IxSkinComboBoxListener,
                     public IxSkinListBoxListener {
  public:
    // Build runs after Create, so the dialog exists when each control's Create names it as parent.
    ControlsPage(platform::UiLoop& loop, const GalleryPictures& pictures) : CxSkinDialog(loop) {
        SetTitle(L"Vokari UI gallery: sliders, text boxes, menus");
        SetBackgroundImage(pictures.background);
        SetDialogSize(kWidth, kHeight);
        SetCornerRadius(12);
        Create();
        Build();
    }

    // ---- listeners: what happens shows in the status line ----
    void OnPosChanged(const std::wstring& name, double value, int flag) override {
        // A non-zero flag marks a drag still in progress.
        Status(platform::Format(L"{}: {}{}", name, value, flag ? L" (dragging)" : L""));
    }
    // Returns 1 for every request, so no change is ever refused.
    int CanChange(const std::wstring&, int) override { return 1; }
    void OnEnter(const std::wstring& name, const std::wstring& text) override {
        Status(platform::Format(L"Enter in {}: {}", name, text));
    }
    void OnContextMenu(const std::wstring& name) override {
        // Only direct children of the dialog are searched, so a text box inside a panel would get
        // no menu.
        auto* box = dynamic_cast<CxSkinTextBox*>(FindControl(name));
        if (!box) {
            return;
        }
        menuBox_ = box;
        // Assigning a new menu destroys the previous one. Each item is greyed unless the box
        // reports the command as possible, and its id is the text-box command itself, so
        // OnMenuCommand can pass it straight to DoCommand.
        menu_ = MakeMenu();
        menu_->AddItem(IxSkinTextBox::kCut, L"Cut 剪切",
                       box->CanCut() ? 0 : IxSkinMenuItem::kGrayed, 0);
        menu_->AddItem(IxSkinTextBox::kCopy, L"Copy 复制",
                       box->CanCopy() ? 0 : IxSkinMenuItem::kGrayed, 0);
        menu_->AddItem(IxSkinTextBox::kPaste, L"Paste 粘贴",
                       box->CanPaste() ? 0 : IxSkinMenuItem::kGrayed, 0);
        menu_->AddItem(IxSkinTextBox::kDelete, L"Delete 删除",
                       box->CanDelete() ? 0 : IxSkinMenuItem::kGrayed, 0);
        menu_->AddSeparator();
        menu_->AddItem(IxSkinTextBox::kSelectAll, L"Select all 全选",
                       box->CanSelectAll() ? 0 : IxSkinMenuItem::kGrayed, 0);
        menu_->TrackPopup(box->GetCaretScreenPosition());
    }
    void OnTextChanged(const std::wstring&) override {}
    void OnFocusLost(const std::wstring& name, const std::wstring& text) override {
        Status(platform::Format(L"{} lost the focus with \"{}\"", name, text));
    }
    // Forwards the chosen item to the box whose context menu was last opened; does nothing while
    // no such box has been recorded.
    void OnMenuCommand(const std::wstring& item, int) override {
        if (menuBox_) {
            menuBox_->DoCommand(item);
        }
    }
    void OnMenuSelect(const std::wstring&, int, const std::wstring& item) override {
        Status(L"Menu: " + item);
    }
    void OnSelect(const std::wstring& name, int index) override {
        Status(platform::Format(L"{}: item {}", name, index));
    }
    void OnComboSelChange(const std::wstring& name, int index) override {
        Status(platform::Format(L"{}: row {}", name, index));
    }
    void OnComboCloseUp(const std::wstring& name) override { Status(name + L" closed"); }
    void OnComboEnter(const std::wstring& name, const std::wstring& value) override {
        Status(platform::Format(L"Enter in {}: {}", name, value));
    }
    void OnComboEditChanged(const std::wstring&) override {}
    void OnSelChanged(const std::wstring& name, int index) override {
        Status(platform::Format(L"{}: row {}", name, index));
    }
    void OnHighlight(const std::wstring&, int) override {}

    // ---- the states a screenshot shows ----
    void ShowSelectionAndMenu() {
        // In L"周杰伦 - 晴天 Sunny" characters 6 and 7 are 晴 and 天, so SetSel(6, 8) selects that word.
        // The menu opens at the dialog's screen origin plus (600, 300), and two Down keys move its
        // highlight before the screenshot.
        search_->Focus();
        search_->SetSel(6, 8);
        menu_ = MakeMenu();
        menu_->AddItem(L"sing", L"Sing now 立即演唱", 0, 1);
        menu_->AddItem(L"queue", L"Add to queue", 0, 2);
        menu_->AddItem(L"score", L"Show score", IxSkinMenuItem::kChecked, 3);
        menu_->AddSeparator();
        menu_->AddItem(L"delete", L"Delete (greyed)", IxSkinMenuItem::kGrayed, 4);
        const platform::Point origin = ScreenOrigin();
        menu_->TrackPopup({origin.x + 600, origin.y + 300});
        PostKey(platform::vk::kDown);
        PostKey(platform::vk::kDown);
    }
    // compose runs while the text box has the keyboard, before the list takes it.
    template <typename Compose>
    void ShowCompositionAndList(Compose compose) {
        // The caret is put at the very end of the text, e.g. at 17 for the initial search text, so
        // the composition is shown after the existing words.
        search_->Focus();
        const int end = static_cast<int>(search_->GetText().size());
        search_->SetSel(end, end);
        compose();
        open_->ShowDropDown(true);
    }
    CxSkinTextBox* Search() const { return search_; }
    // The pop-ups shown now, for the screenshot.
    std::vector<CxSkinDialog*> Popups() {
        std::vector<CxSkinDialog*> shown;
        if (menu_ && menu_->IsShown()) {
            shown.push_back(menu_.get());
        }
        if (open_->DropList() && open_->DropList()->IsShown()) {
            shown.push_back(open_->DropList());
        }
        return shown;
    }
    // x = 30 + 80*2 + 40 = 230, y = 252, inside the tab strip created at {30, 238, 400, 266};
    // Screenshot moves the mouse here.
    platform::Point TabHoverSpot() const { return {30 + 80 * 2 + 40, 252}; }

  private:
    // Requires menu_ to be set; it is only called right after MakeMenu.
    void PostKey(std::uint32_t key) {
        Loop()->Send(menu_->Window(), platform::msg::kKeyDown, key, 1);
    }
    std::unique_ptr<CxSkinMenu> MakeMenu() {
        // The menu is tied to the dialog's window and reports to this page; its 0.95 opacity is
        // what Screenshot reads back through ConstantAlpha.
        auto menu = std::make_unique<CxSkinMenu>(*Loop(), Window());
        menu->SetName(L"menu");
        menu->SetListener(this);
        menu->SetOpacity(0.95);
        return menu;
    }
    // Linear search of direct children by window name; the first match wins, and controls nested
    // in the panel are never found.
    CLayerWnd* FindControl(const std::wstring& name) {
        for (CLayerWnd* child : Children()) {
            if (child->GetWindowName() == name) {
                return child;
            }
        }
        return nullptr;
    }
    template <typename T>
    T* Add(T* control, const std::wstring& name, Rect r, CLayerWnd* parent = nullptr) {
        control->SetName(name);
        control->SetFontSize(14);
        control->SetForeground(kText);
        control->Create(r, parent ? parent : this, 0);
        return control;
    }
    CxSkinStatic2* Label(const std::wstring& text, Rect r, int size = 13,
                         std::uint32_t colour = kLabel, CLayerWnd* parent = nullptr) {
        auto* s = Add(new CxSkinStatic2(), L"", r, parent);
        s->SetText(text);
        s->SetFontSize(size);
        s->SetForeground(colour);
        s->SetTextAlignment(0);
        return s;
    }
    // Redraws at once so the message shows without waiting for another paint; status_ is assigned
    // at the end of Build, so this must not run before Build finishes.
    void Status(const std::wstring& text) {
        status_->SetText(text);
        status_->Redraw();
    }
    // Form and starting position are set before the control is created.
    CxSkinSlider* Slider(const std::wstring& name, int form, int pos, Rect r) {
        auto* s = new CxSkinSlider();
        s->SetForm(form);
        s->SetPos(pos, false);
        s->SetListener(this);
        return Add(s, name, r);
    }
    // The foreground set after Add replaces kText with a slightly dimmer grey; the text is set
    // once the box exists.
    CxSkinTextBox* Box(const std::wstring& name, const std::wstring& text, Rect r) {
        auto* b = new CxSkinTextBox();
        b->SetListener(this);
        Add(b, name, r);
        b->SetForeground(0xFFE8E8E8);
        b->SetText(text);
        return b;
    }
    // Every combo gets the same five rows, indices 0 to 4; e.g. SetCurSel(3) picks L"Jazz 爵士".
    CxSkinComboBox* Combo(const std::wstring& name, Rect r, bool editable) {
        auto* c = new CxSkinComboBox();
        c->SetListener(this);
        c->SetEditable(editable);
        for (const wchar_t* row :
             {L"Pop 流行", L"Rock 摇滚", L"Folk 民谣", L"Jazz 爵士", L"Classical 古典"}) {
            c->AddString(row);
        }
        return Add(c, name, r);
    }

    // Rects here are left, top, right, bottom in dialog pixels; e.g. {30, 80, 250, 100} is a
    // slider 220 wide and 20 high.
    void Build() {
        Label(L"Sliders, scroll bars, panels, tabs, text boxes, combo boxes, menus",
              {24, 12, 780, 40}, 18, 0xFFFFE9B0)
            ->SetFontStyle(1);

        Label(L"Sliders: normal, disabled, progress, standing", {24, 50, 400, 70});
        auto* volume = Slider(L"volume", IxSkinSlider::kHorizontal, 30, {30, 80, 250, 100});
        volume->SetValueTip(true);
        Label(L"30", {258, 80, 300, 100}, 13, kText);
        Slider(L"off", IxSkinSlider::kHorizontal, 70, {30, 108, 250, 128})->Enable(false, false);
        auto* progress =
            Slider(L"progress", IxSkinSlider::kProgressHorizontal, 65, {30, 138, 250, 158});
        progress->SetText(L"65 %");
        progress->SetFontSize(12);
        Slider(L"pitch", IxSkinSlider::kVertical, 40, {318, 80, 338, 200});
        Slider(L"level", IxSkinSlider::kProgressVertical, 80, {350, 80, 362, 200})
            ->SetFilledColor(0xFF50C878);

        Label(L"Scroll bars", {24, 166, 200, 186});
        auto* across = new CxSkinScrollbar();
        across->SetVertical(false);
        across->SetRange(0, 1000);
        across->SetPageSize(250);
        across->SetPos(500, false);
        Add(across, L"across", {30, 192, 250, 204});
        auto* down = new CxSkinScrollbar();
        down->SetRange(0, 1000);
        down->SetPageSize(200);
        down->SetPos(300, false);
        Add(down, L"down", {376, 80, 388, 200});

        Label(L"Panel scrolled by wheel or bar", {410, 50, 640, 70});
        auto* panel = new CxSkinPanel();
        panel->SetBackgroundColor(0xC0182028);
        panel->SetShowScrollbar(true);
        Add(panel, L"panel", {410, 80, 640, 200});
        const wchar_t* songs[] = {L"晴天 - 周杰伦", L"Yesterday", L"月亮代表我的心", L"Let It Be",
                                  L"后来 - 刘若英", L"Hey Jude",  L"小幸运",         L"Imagine"};
        // Eight rows 26 pixels high make 208 pixels of content in a panel 120 high;
        // UpdateScrollbar runs after all rows exist, and ScrollTo(0, 52) scrolls by exactly two
        // rows.
        for (int i = 0; i < 8; ++i) {
            Label(platform::Format(L"{}. {}", i + 1, songs[i]), {8, i * 26, 210, i * 26 + 26}, 14,
                  kText, panel);
        }
        panel->UpdateScrollbar();
        panel->ScrollTo(0, 52);

        Label(L"Tab: selected, hovered, plain", {24, 214, 400, 234});
        auto* tab = new CxSkinTab();
        // ControlsPage has several listener bases, so the tab listener interface is named
        // explicitly.
        tab->SetListener(static_cast<IxSkinTabListener*>(this));
        Add(tab, L"tab", {30, 238, 400, 266});
        tab->AddItem(L"songs", L"Songs", L"", -1, -1);
        tab->AddItem(L"singers", L"Singers", L"", -1, -1);
        tab->AddItem(L"chinese", L"歌手", L"", -1, -1);
        tab->SetCurSel(0, false);
        auto* page = Label(L"Page of the selected item", {30, 268, 400, 290}, 13, kText);
        tab->SetItemPage(0, page);

        Label(
            L"Text boxes: focused with a selection, hint, password, read-only, disabled, digits, "
            L"scrolled, clear button",
            {24, 300, 800, 320});
        search_ = Box(L"search", L"周杰伦 - 晴天 Sunny", {30, 328, 260, 356});
        auto* hint = Box(L"hint", L"", {270, 328, 500, 356});
        hint->SetHintText(L"Search songs / 搜索歌曲");
        auto* password = Box(L"password", L"", {510, 328, 790, 356});
        password->SetPassword(true);
        password->SetText(L"secret");
        auto* fixed = Box(L"fixed", L"Read-only text", {30, 364, 260, 392});
        fixed->SetReadOnly(true);
        Box(L"disabled", L"Disabled box", {270, 364, 500, 392})->Enable(false, false);
        auto* digits = Box(L"digits", L"", {510, 364, 640, 392});
        digits->SetNaturalNumber(true);
        digits->SetText(L"2026");
        digits->SetMaxLength(6);
        auto* scrolled = Box(L"scrolled", L"", {30, 400, 260, 428});
        scrolled->SetText(L"A very long song title that does not fit 一首很长的歌");
        auto* clear = Box(L"clear", L"Clear me", {270, 400, 500, 428});
        clear->SetClearButton(true);

        Label(L"Combo boxes: closed, editable, disabled, open", {24, 440, 500, 460});
        Combo(L"genre", {30, 468, 200, 496}, false)->SetCurSel(1);
        Combo(L"edit", {210, 468, 380, 496}, true)->SetCurSel(2);
        auto* off = Combo(L"offcombo", {390, 468, 560, 496}, false);
        off->SetCurSel(0);
        off->Enable(false, false);
        // open_ is kept because the input screenshot opens its drop list; row 3 is L"Jazz 爵士".
        open_ = Combo(L"open", {570, 468, 790, 496}, false);
        open_->SetCurSel(3);

        Label(L"List box", {660, 50, 800, 70});
        auto* queue = new CxSkinListBox();
        queue->SetListener(this);
        queue->SetBackgroundColor(0xC0182028);
        queue->SetListMargin(0, 2, 0, 2);
        for (const wchar_t* song :
             {L"晴天", L"Yesterday", L"月亮代表我的心", L"Let It Be", L"后来", L"Hey Jude",
              L"小幸运", L"Imagine", L"稻香", L"Wonderwall", L"七里香", L"Hallelujah"}) {
            queue->AddString(song);
        }
        Add(queue, L"queue", {660, 80, 800, 290});
        // Row 3 is L"Let It Be"; the list is then scrolled down by two default item heights.
        queue->SetCurSel(3);
        queue->ScrollToOffset(CxSkinListBox::kDefaultItemHeight * 2);

        // Placed 36 to 12 pixels above the bottom edge: {24, 564, 796, 588} for the 820x600
        // dialog.
        status_ = Label(L"Right-click a text box for its menu; type, drag, scroll.",
                        {24, kHeight - 36, kWidth - 24, kHeight - 12}, 13, 0xFFB0B8D8);
    }

    CxSkinStatic2* status_ = nullptr;
    CxSkinTextBox* search_ = nullptr;
    CxSkinTextBox* menuBox_ = nullptr;
    CxSkinComboBox* open_ = nullptr;
    // Only the latest menu is kept; replacing it destroys the one before.
    std::unique_ptr<CxSkinMenu> menu_;
};

// Advances the fake clock in 10 ms steps and runs pending work until none is left after each step;
// ms is rounded up to a whole step, e.g. 25 gives three steps.
void Pump(platform::UiLoop& loop, platform::FakeClock& clock, unsigned ms) {
    for (unsigned t = 0; t < ms; t += 10) {
        clock.Advance(10);
        while (loop.RunPending()) {
        }
    }
}

int Screenshot(const std::string& page, const std::string& file, const GalleryPictures& pictures) {
    auto backend = platform::OpenUiBackend(platform::UiBackendChoice::Headless);
    // A fake clock, so timers fire only when Pump advances it and the picture comes out the same
    // on every run.
    platform::FakeClock clock(1000);
    platform::UiLoop loop(*backend, clock);
    ControlsPage gallery(loop, pictures);
    if (!gallery.Open()) {
        return 1;
    }
    gallery.ShowDialog(true);
    Pump(loop, clock, 20);
    platform::InputEvent move;
    move.kind = platform::InputKind::MouseMove;
    move.window = gallery.Window();
    move.position = gallery.TabHoverSpot();
    // A synthetic mouse move over the tab strip makes the screenshot show the hover state.
    loop.DispatchInput(move);
    if (page == "input") {
        gallery.ShowCompositionAndList([&] {
            // What an input method sends while the user spells a word.
            platform::InputEvent compose;
            compose.kind = platform::InputKind::Composition;
            compose.text = L"演唱";
            compose.cursor = 2;
            loop.DispatchInput(compose);
        });
    } else {
        gallery.ShowSelectionAndMenu();
    }
    // A second pump lets the menu keys, composition and drop list take effect before painting.
    Pump(loop, clock, 40);
    gallery.PaintWindow();

    // Room below the window for a pop-up that opens past its edge.
    platform::Surface shot(kWidth, kHeight + kPopupRoom);
    {
        platform::Graphics g(shot);
        g.Clear(platform::Color::Argb(0xFF202020));
        g.DrawImage(gallery.BackBuffer(), 0, 0);
        // Pop-ups are placed by their screen offset from the dialog's window and blended with
        // their constant alpha scaled from 0..255 to 0..1.
        const Rect window = loop.GetRect(gallery.Window());
        for (CxSkinDialog* popup : gallery.Popups()) {
            popup->PaintWindow();
            const Rect at = loop.GetRect(popup->Window());
            g.DrawImage(popup->BackBuffer(), static_cast<float>(at.left - window.left),
                        static_cast<float>(at.top - window.top), popup->ConstantAlpha() / 255.0f);
        }
    }
    if (!shot.SavePng(platform::FromUtf8(file))) {
        std::fprintf(stderr, "vokari-ui-gallery: cannot write %s\n", file.c_str());
        return 1;
    }
    return 0;
}

}  // namespace

// The two page names this file serves; both run the same page in different states.
bool IsControlsPage(const std::string& page) {
    return page == "controls" || page == "input";
}

// A non-empty file name selects the headless screenshot; otherwise the page runs modally on the
// default backend and 0 is returned whatever happens in the dialog.
int RunControlsPage(const std::string& page, const std::string& file,
                    const GalleryPictures& pictures) {
    if (!file.empty()) {
        return Screenshot(page, file, pictures);
    }
    auto backend = platform::OpenUiBackend();
    platform::UiLoop loop(*backend, platform::SystemClock());
    ControlsPage gallery(loop, pictures);
    gallery.DoModal();
    return 0;
}
