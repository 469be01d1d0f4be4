#include "ui/controls/SkinRowView.h"

#include <algorithm>

#include "platform/ui/UiMessages.h"

namespace vk = platform::vk;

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
    return count_ * rowHeight_;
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
    const int top = row * rowHeight_;
    if (top < offset_) {
        return SetOffset(top);
    }
    if (top + rowHeight_ > offset_ + view_) {
        return SetOffset(top + rowHeight_ - view_);
    }
    return false;
}

int SkinRowView::RowAt(int y) const {
    if (y < 0 || y >= view_) {
        return -1;
    }
    const int row = (y + offset_) / rowHeight_;
    return row < count_ ? row : -1;
}

int SkinRowView::FirstShown() const {
    return std::min(count_, offset_ / rowHeight_);
}

int SkinRowView::EndShown() const {
    return std::min(count_, (offset_ + view_ + rowHeight_ - 1) / rowHeight_);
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
