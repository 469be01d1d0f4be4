#include "ui/controls/TextEditBuffer.h"

#include <algorithm>
#include <cwctype>

namespace {

// 0 spaces, 1 word characters (letters, digits, ideographs), 2 the rest.
int CharClass(wchar_t c) {
    if (std::iswspace(static_cast<wint_t>(c))) {
        return 0;
    }
    if (std::iswalnum(static_cast<wint_t>(c)) || c == L'_' || c >= 0x2E80) {
        return 1;
    }
    return 2;
}

}  // namespace

std::wstring TextEditBuffer::SelectedText() const {
    return text_.substr(static_cast<std::size_t>(SelectionStart()),
                        static_cast<std::size_t>(SelectionEnd() - SelectionStart()));
}

void TextEditBuffer::SetText(const std::wstring& text) {
    text_ = text;
    if (maxLength_ > 0 && Length() > maxLength_) {
        text_.resize(static_cast<std::size_t>(maxLength_));
    }
    caret_ = anchor_ = Length();
}

std::wstring TextEditBuffer::Filter(const std::wstring& text) const {
    std::wstring out;
    out.reserve(text.size());
    for (const wchar_t c : text) {
        if (c < 0x20 || c == 0x7F) {
            continue;  // control characters and line breaks
        }
        if (mode_ != Mode::kText && (c < L'0' || c > L'9')) {
            continue;
        }
        out.push_back(c);
    }
    return out;
}

bool TextEditBuffer::Insert(const std::wstring& text) {
    if (readOnly_) {
        return false;
    }
    std::wstring accepted = Filter(text);
    const int start = SelectionStart();
    const int removed = SelectionEnd() - start;
    if (maxLength_ > 0) {
        const int room = std::max(0, maxLength_ - (Length() - removed));
        if (static_cast<int>(accepted.size()) > room) {
            accepted.resize(static_cast<std::size_t>(room));
        }
    }
    if (accepted.empty() && removed == 0) {
        return false;
    }
    text_.replace(static_cast<std::size_t>(start), static_cast<std::size_t>(removed), accepted);
    caret_ = anchor_ = start + static_cast<int>(accepted.size());
    return true;
}

bool TextEditBuffer::DeleteSelection() {
    if (readOnly_ || !HasSelection()) {
        return false;
    }
    const int start = SelectionStart();
    text_.erase(static_cast<std::size_t>(start), static_cast<std::size_t>(SelectionEnd() - start));
    caret_ = anchor_ = start;
    return true;
}

bool TextEditBuffer::Backspace() {
    if (readOnly_) {
        return false;
    }
    if (HasSelection()) {
        return DeleteSelection();
    }
    if (caret_ == 0) {
        return false;
    }
    text_.erase(static_cast<std::size_t>(caret_ - 1), 1);
    caret_ = anchor_ = caret_ - 1;
    return true;
}

bool TextEditBuffer::DeleteForward() {
    if (readOnly_) {
        return false;
    }
    if (HasSelection()) {
        return DeleteSelection();
    }
    if (caret_ >= Length()) {
        return false;
    }
    text_.erase(static_cast<std::size_t>(caret_), 1);
    return true;
}

int TextEditBuffer::WordLeft(int from) const {
    int i = from;
    while (i > 0 && CharClass(text_[static_cast<std::size_t>(i - 1)]) == 0) {
        --i;
    }
    if (i > 0) {
        const int cls = CharClass(text_[static_cast<std::size_t>(i - 1)]);
        while (i > 0 && CharClass(text_[static_cast<std::size_t>(i - 1)]) == cls) {
            --i;
        }
    }
    return i;
}

int TextEditBuffer::WordRight(int from) const {
    int i = from;
    if (i < Length()) {
        const int cls = CharClass(text_[static_cast<std::size_t>(i)]);
        while (i < Length() && CharClass(text_[static_cast<std::size_t>(i)]) == cls) {
            ++i;
        }
    }
    while (i < Length() && CharClass(text_[static_cast<std::size_t>(i)]) == 0) {
        ++i;
    }
    return i;
}

void TextEditBuffer::MoveCaret(Move move, bool extend) {
    int to = caret_;
    switch (move) {
        case Move::kLeft:
            // Without shift, a selection collapses to its start.
            to = (!extend && HasSelection()) ? SelectionStart() : caret_ - 1;
            break;
        case Move::kRight:
            to = (!extend && HasSelection()) ? SelectionEnd() : caret_ + 1;
            break;
        case Move::kWordLeft:
            to = WordLeft(caret_);
            break;
        case Move::kWordRight:
            to = WordRight(caret_);
            break;
        case Move::kHome:
            to = 0;
            break;
        case Move::kEnd:
            to = Length();
            break;
    }
    SetCaret(to, extend);
}

void TextEditBuffer::SetCaret(int index, bool extend) {
    caret_ = std::clamp(index, 0, Length());
    if (!extend) {
        anchor_ = caret_;
    }
}

void TextEditBuffer::Select(int anchor, int caret) {
    anchor_ = std::clamp(anchor, 0, Length());
    caret_ = std::clamp(caret, 0, Length());
}

void TextEditBuffer::SelectAll() {
    Select(0, Length());
}

void TextEditBuffer::SelectWordAt(int index) {
    if (text_.empty()) {
        return;
    }
    const int at = std::clamp(index, 0, Length() - 1);
    const int cls = CharClass(text_[static_cast<std::size_t>(at)]);
    int start = at;
    int end = at + 1;
    if (cls != 2) {
        while (start > 0 && CharClass(text_[static_cast<std::size_t>(start - 1)]) == cls) {
            --start;
        }
        while (end < Length() && CharClass(text_[static_cast<std::size_t>(end)]) == cls) {
            ++end;
        }
    }
    Select(start, end);
}
