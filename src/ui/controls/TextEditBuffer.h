#pragma once
// The editing state of a single-line text box without any drawing: the
// text, the caret and the selection anchor, and the rules of the box's
// modes. Characters are wchar_t units (one per character here: a Chinese
// character counts one towards the maximum length). Every change goes
// through the filters: no control characters or line breaks, only digits
// in the digit modes, nothing beyond the maximum length, nothing at all
// while read-only.
#include <string>

class TextEditBuffer {
  public:
    enum class Mode { kText, kDigits, kNatural };
    enum class Move { kLeft, kRight, kWordLeft, kWordRight, kHome, kEnd };

    const std::wstring& Text() const { return text_; }
    int Caret() const { return caret_; }
    int Anchor() const { return anchor_; }
    int SelectionStart() const { return caret_ < anchor_ ? caret_ : anchor_; }
    int SelectionEnd() const { return caret_ < anchor_ ? anchor_ : caret_; }
    bool HasSelection() const { return caret_ != anchor_; }
    std::wstring SelectedText() const;
    int Length() const { return static_cast<int>(text_.size()); }

    void SetMode(Mode mode) { mode_ = mode; }
    Mode GetMode() const { return mode_; }
    // 0: no limit.
    void SetMaxLength(int characters) { maxLength_ = characters; }
    int MaxLength() const { return maxLength_; }
    void SetReadOnly(bool readOnly) { readOnly_ = readOnly; }
    bool ReadOnly() const { return readOnly_; }

    // Replaces the text (cut to the maximum length), caret at its end.
    void SetText(const std::wstring& text);
    // The characters of text that may be inserted in the current mode.
    std::wstring Filter(const std::wstring& text) const;
    // Replaces the selection with the filtered text, as much as the maximum
    // length leaves room for; true when the text changed.
    bool Insert(const std::wstring& text);
    // Deletes the selection, else the character before (backspace) or after.
    bool Backspace();
    bool DeleteForward();
    bool DeleteSelection();

    void MoveCaret(Move move, bool extend);
    // index clamped to 0..length.
    void SetCaret(int index, bool extend);
    void Select(int anchor, int caret);
    void SelectAll();
    // The run of word characters (or of spaces, or one other character) at index.
    void SelectWordAt(int index);

  private:
    int WordLeft(int from) const;
    int WordRight(int from) const;

    std::wstring text_;
    int caret_ = 0;
    int anchor_ = 0;
    Mode mode_ = Mode::kText;
    int maxLength_ = 0;
    bool readOnly_ = false;
};
