#pragma once
// The markup parser: builds documents element by element through its
// listener, with the styles of the merged dictionaries applied in their
// order ("Control", the element's type, a keyed "Style", then the
// element's own attributes). Building is bounded in depth and in elements,
// so a broken or hostile document cannot exhaust the stack or the memory.
#include <cstddef>
#include <map>
#include <string>
#include <string_view>

#include "ui/cml/ICmlParser.h"
#include "ui/markup/CXmlDocument.h"

class CCmlDiagnostics;
class ICmlParserListener;
class IXmlObject;

class CCmlParser : public ICmlParser {
  public:
    static constexpr int kMaxDepth = 64;
    static constexpr std::size_t kMaxElements = 4096;
    static constexpr const wchar_t* kMergedListName = L"ResourceDictionary.MergedDictionaries";
    static constexpr const wchar_t* kControlStyle = L"Control";

    // diagnostics (may be null) hears where attributes come from and what
    // was cut short.
    CCmlParser(ICmlParserListener* listener, CCmlDiagnostics* diagnostics);

    ICmlObject* Parse(const std::wstring& path, ICmlObject* object,
                      const platform::Rect* rect) override;
    bool LoadDictionary(const std::wstring& path) override;
    void Release() override;
    void SetBasePath(const std::wstring& path) override { basePath_ = path; }

    // Builds a document held in memory (tools, fuzzing).
    ICmlObject* ParseUtf8(std::string_view bytes, ICmlObject* object, const platform::Rect* rect);

    // ---- styles ----
    void ApplyTypeStyle(ICmlObject* object, const std::wstring& typeKey);
    void ApplyNamedStyle(ICmlObject* object, const CXmlNode& node, const std::wstring& typeKey,
                         const std::wstring& styleKey);
    // The "Style" element keyed styleKey in the dictionary of typeKey.
    IXmlObject* FindStyle(const std::wstring& typeKey, const std::wstring& styleKey) const;
    std::size_t DictionaryCount() const { return styles_.size(); }

  protected:
    ~CCmlParser() override;

  private:
    ICmlObject* Build(const CXmlDocument& document, ICmlObject* object, const platform::Rect* rect);
    void BuildChildren(const CXmlNode& node, ICmlObject* parent, int depth);
    void ApplyStyles(ICmlObject* object, const std::wstring& elementName);
    // The root's attributes; with a rectangle, "Left" and "Top" move by it.
    void ApplyRootAttributes(ICmlObject* root, const CXmlNode& node, const platform::Rect* rect);
    void ApplyAttributes(ICmlObject* object, const CXmlNode& node);
    void ApplySetters(ICmlObject* object, const IXmlObject& parent, const CXmlNode* skipFor);
    IXmlObject* BuildResourceTree(const CXmlNode& node, IXmlObject* parent);
    // The tree of the document at path, or null.
    IXmlObject* LoadResourceTree(const std::wstring& path);
    void ReportLimit(const std::wstring& element, const std::wstring& what);

    ICmlParserListener* listener_;
    CCmlDiagnostics* diagnostics_;
    std::wstring basePath_;
    std::map<std::wstring, IXmlObject*> styles_;
    std::size_t built_ = 0;
    bool limitReported_ = false;
};
