#include "ui/controls/SkinRowView.h"

#include <algorithm>
#include <climits>

#include "platform/ui/UiMessages.h"

namespace vk = platform::vk;

namespace {
// Products of rows and heights are formed wide and kept within int.
int Narrow(long long value) {
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}
}  // namespace

void SkinRowView::SetRowHeight(int height) {
    rowHeight_ = std::max(1, height);
    SetOffset(offset_);
}

void SkinRowView::SetRowCount(int count) {
    count_ = std::max(0, count);
    SetOffset(offset_);
}

void SkinRowView::SetViewHeight(int height) {
    view_ = std::max(0, height);
    SetOffset(offset_);
}

int SkinRowView::ContentHeight() const {
    return Narrow(static_cast<long long>(count_) * rowHeight_);
}

int SkinRowView::RowTop(int row) const {
    return Narrow(static_cast<long long>(row) * rowHeight_ - offset_);
}

int SkinRowView::MaxOffset() const {
    return std::max(0, ContentHeight() - view_);
}

bool SkinRowView::SetOffset(int offset) {
    const int clamped = std::clamp(offset, 0, MaxOffset());
    const bool changed = clamped != offset_;
    offset_ = clamped;
    return changed;
}

bool SkinRowView::ScrollIntoView(int row) {
    if (row < 0 || row >= count_) {
        return false;
    }
    const long long top = static_cast<long long>(row) * rowHeight_;
    if (top < offset_) {
        return SetOffset(Narrow(top));
    }
    if (top + rowHeight_ > static_cast<long long>(offset_) + view_) {
        return SetOffset(Narrow(top + rowHeight_ - view_));
    }
    return false;
}

int SkinRowView::RowAt(int y) const {
    if (y < 0 || y >= view_) {
        return -1;
    }
    const long long row = (static_cast<long long>(y) + offset_) / rowHeight_;
    return row < count_ ? static_cast<int>(row) : -1;
}

int SkinRowView::FirstShown() const {
    return std::min(count_, offset_ / rowHeight_);
}

int SkinRowView::EndShown() const {
    const long long end = (static_cast<long long>(offset_) + view_ + rowHeight_ - 1) / rowHeight_;
    return Narrow(std::min<long long>(count_, end));
}

int SkinRowView::RowsPerPage() const {
    return std::max(1, view_ / rowHeight_);
}

std::optional<int> SkinRowView::KeyTarget(std::uint32_t key, int current) const {
    if (count_ == 0) {
        return std::nullopt;
    }
    const int last = count_ - 1;
    const bool none = current < 0;
    int target = 0;
    switch (key) {
        case vk::kUp:
            target = none ? 0 : current - 1;
            break;
        case vk::kDown:
            target = none ? 0 : current + 1;
            break;
        case vk::kPrior:
            target = none ? 0 : current - RowsPerPage();
            break;
        case vk::kNext:
            target = none ? 0 : current + RowsPerPage();
            break;
        case vk::kHome:
            target = 0;
            break;
        case vk::kEnd:
            target = last;
            break;
        default:
            return std::nullopt;
    }
    return std::clamp(target, 0, last);
}
