/*
 * Turns the singers received for the current category into letter groups, shows them through an
 * ISingerGroupView and opens a singer's song page on a click or an item activation. ShowReceived
 * rebuilds groups_ and items_ (row number to singer) together, so a click name that carries a row
 * number leads back to its singer. A scroll to an index letter waits in pendingIndex_ until both a
 * view and groups exist, and ApplyScroll runs again after every fill.
 */
#include "pages/CSingerGroupHandler.h"

#include <algorithm>
#include <cwctype>

#include "catalogue/DownloadManager.h"
#include "pages/CSingerGroupView.h"
#include "pages/CSingerHandler.h"
#include "pages/CSingerSongHandler.h"
#include "pages/IHandlerEnvironment.h"
#include "ui/controls/CxSkinGroupListCtrl.h"

namespace {

// Compares character by character after towlower: "abc" sorts before "ABD", and a prefix sorts
// first, so "ab" comes before "abc".
bool LessIgnoringCase(const std::wstring& a, const std::wstring& b) {
    return std::lexicographical_compare(
        a.begin(), a.end(), b.begin(), b.end(),
        [](wchar_t x, wchar_t y) { return std::towlower(x) < std::towlower(y); });
}

// The grouping key: "zhang" gives "Z", and an empty index text gives a single space, so such
// singers still get a group.
std::wstring LetterOf(const std::wstring& index) {
    return index.empty() ? std::wstring(L" ")
                         : std::wstring(1, static_cast<wchar_t>(std::towupper(index.front())));
}

}  // namespace

std::vector<CSingerGroupHandler::Group> CSingerGroupHandler::GroupSingers(
    std::vector<CSongTypeEntry> entries) {
    // Stable, so singers with equal index texts keep the order in which they arrived.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const CSongTypeEntry& a, const CSongTypeEntry& b) {
                         return LessIgnoringCase(a.indexText, b.indexText);
                     });
    std::vector<Group> groups;
    for (const CSongTypeEntry& entry : entries) {
        const std::wstring letter = LetterOf(entry.indexText);
        // Sorting puts equal letters side by side, so a group opens only when the letter changes;
        // "a1", "A2", "b" give "A" with two singers, then "B".
        if (groups.empty() || groups.back().letter != letter) {
            groups.push_back({letter, {}});
        }
        groups.back().singers.push_back(entry.singer);
    }
    return groups;
}

void CSingerGroupHandler::OnLoaded() {
    // The default view is built only when none was given through SetGroupView, and only if the
    // document has the group list.
    if (!groupView_) {
        if (auto* list = FindControl<CxSkinGroupListCtrl>(kGroupList)) {
            list->SetGroupListener(this);
            groupView_ = std::make_unique<CSingerGroupView>(*list, *this);
        }
    }
    // The base part still runs: it looks for its own song list and registers with the catalogue
    // client when the page has one.
    CSongHandler::OnLoaded();
}

void CSingerGroupHandler::SetGroupView(std::unique_ptr<ISingerGroupView> view) {
    groupView_ = std::move(view);
}

// The whole group list comes in one answer: page and page size are ignored, and lastPage is set so
// that no further page is asked for.
CSongHandler::PageRequest CSingerGroupHandler::MakeRequest() const {
    const int selector = CSingerHandler::SelectorOf(CSingerHandler::CurrentCategory());
    PageRequest plan;
    plan.request = [selector](IDownloadManager& manager, std::wstring& name, int, int,
                              Received& received) {
        received.lastPage = true;
        return manager.RequestTypeGroup(name, selector, received.singers, false);
    };
    // The cache name takes neither the page nor the selector.
    plan.cacheName = [](IDownloadManager& manager, int, int) {
        std::wstring name;
        manager.GetTypeGroupCacheName(name);
        return name;
    };
    return plan;
}

void CSingerGroupHandler::ShowReceived(const Received& received) {
    // groups_ is rebuilt even without a view, so ItemCount still counts the received singers.
    groups_ = GroupSingers(received.singers);
    items_.clear();
    if (!groupView_) {
        return;
    }
    groupView_->Clear();
    for (const Group& group : groups_) {
        const int index = groupView_->AddGroup(group.letter);
        // A group the view refuses is skipped with its singers; only singers given a non-negative
        // number enter items_ and can be clicked.
        if (index < 0) {
            continue;
        }
        for (const std::wstring& singer : group.singers) {
            const int number = groupView_->AddSinger(index, singer);
            if (number >= 0) {
                items_.emplace_back(number, singer);
            }
        }
    }
    // A scroll asked for while the list was loading is applied now.
    ApplyScroll();
}

// Counts singers, not groups; LoadPage reports an empty page when this is 0.
int CSingerGroupHandler::ItemCount() const {
    int count = 0;
    for (const Group& group : groups_) {
        count += static_cast<int>(group.singers.size());
    }
    return count;
}

void CSingerGroupHandler::OnClick(const std::wstring& name) {
    // Singer items are named "singer_<n>"; any other name, including one whose suffix is not a
    // number, goes to the song page's own buttons.
    if (BaseName(name) != L"singer") {
        CSongHandler::OnClick(name);
        return;
    }
    const int number = RowNumberFromName(name);
    // The number is the one the view returned from AddSinger; an unknown number does nothing.
    const auto item = std::find_if(items_.begin(), items_.end(),
                                   [number](const auto& entry) { return entry.first == number; });
    if (item != items_.end()) {
        OpenSinger(item->second);
    }
}

void CSingerGroupHandler::OnGroupItemActivated(const std::wstring&, int group, int item) {
    // Group and item are positions in groups_; values outside it are ignored.
    if (group >= 0 && group < static_cast<int>(groups_.size()) && item >= 0 &&
        item < static_cast<int>(groups_[group].singers.size())) {
        OpenSinger(groups_[group].singers[item]);
    }
}

void CSingerGroupHandler::OpenSinger(const std::wstring& singer) {
    IHandlerEnvironment* environment = Environment();
    IHandler* main = environment ? environment->MainHandler() : nullptr;
    // Without a main handler nothing is set; the singer is stored just before navigating, because
    // the song page's constructor takes it and clears it.
    if (!main) {
        return;
    }
    CSingerSongHandler::SetNextSinger(singer);
    main->Navigate(CSingerSongHandler::kName, true);
}

void CSingerGroupHandler::ScrollToIndex(const std::wstring& index) {
    pendingIndex_ = index.empty() ? L"#" : index;
    ApplyScroll();
}

void CSingerGroupHandler::ApplyScroll() {
    // The request stays pending until there is a view and at least one group.
    if (!groupView_ || pendingIndex_.empty() || groups_.empty()) {
        return;
    }
    int target = -1;
    // "#" leaves target at -1, which the view takes as the top; "b" becomes "B" and finds that
    // group's position.
    if (pendingIndex_ != L"#") {
        const std::wstring letter = LetterOf(pendingIndex_);
        for (std::size_t g = 0; g < groups_.size(); ++g) {
            if (groups_[g].letter == letter) {
                target = static_cast<int>(g);
                break;
            }
        }
        if (target < 0) {
            // No singer under that letter: the list stays where it is.
            pendingIndex_.clear();
            return;
        }
    }
    groupView_->ScrollToGroup(target);
    // A request is used once and then dropped.
    pendingIndex_.clear();
}
