#pragma once
// What building a markup document had to leave out, for skin authors: each
// finding is one debug line naming the document, the element, the attribute
// and the value, and is kept so that tools can list them.
#include <string>
#include <vector>

class CCmlDiagnostics {
  public:
    enum class Kind {
        BadValue,          // a value of the wrong syntax: the attribute is ignored
        UnknownAttribute,  // a name no table of the element knows
        MissingPicture,    // a picture that cannot be loaded: the attribute is ignored
        MissingKey,        // an "ml_" key without text: the key is shown
        NoControl,         // an element whose control is not available
        NoEffect,          // a valid value of a property the control does not draw
        Limit,             // nesting, element count or embedding cut short
        Unreadable,        // a document that cannot be read
    };
    struct Finding {
        Kind kind;
        std::wstring document;
        std::wstring element;
        std::wstring attribute;
        std::wstring value;
        std::wstring detail;
    };

    // The document being built; findings name it.
    void SetDocument(const std::wstring& path) { document_ = path; }
    const std::wstring& Document() const { return document_; }
    // Where the attributes come from now: empty for the element itself, or
    // the name of the style whose setters are applied.
    void SetStyleSource(const std::wstring& style) { style_ = style; }
    const std::wstring& StyleSource() const { return style_; }

    void Report(Kind kind, const std::wstring& element, const std::wstring& attribute,
                const std::wstring& value, const std::wstring& detail = {});
    const std::vector<Finding>& Findings() const { return findings_; }
    void Clear() { findings_.clear(); }
    // Lines written to the debug output are capped per run; findings are not.
    static constexpr std::size_t kMaxDebugLines = 1000;

    static std::wstring Describe(const Finding& finding);

  private:
    std::wstring document_;
    std::wstring style_;
    std::vector<Finding> findings_;
    std::size_t linesWritten_ = 0;
};
