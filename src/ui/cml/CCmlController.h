#pragma once
// The markup controller: one per program, made at start-up after the
// language. It owns the parser and its dictionaries, makes the element
// objects, numbers the controls, and bounds how deep pages embed pages.
// Without its dictionary list it is inert: nothing builds.
#include <memory>
#include <string>

#include "ui/cml/CCmlContext.h"
#include "ui/cml/ICmlController.h"
#include "ui/cml/ICmlParserListener.h"

class CCmlParser;
class IxSkinLanguage;
class ICmlHandlerFactory;

class CCmlController : public ICmlController, public ICmlParserListener {
  public:
    static constexpr const wchar_t* kDictionaryName = L"DesignDictResource.cml";
    // Pages placed by pages placed by ... this deep at most.
    static constexpr int kMaxBuildDepth = 8;
    // Control identifiers: 10001 up to 60001, then 30001 and up again.
    static constexpr int kFirstIdBase = 10000;
    static constexpr int kIdWrapAbove = 60000;
    static constexpr int kIdWrapTo = 30000;

    // skinFolder ends with '/'. language and handlers may be null.
    CCmlController(const std::wstring& skinFolder, IxSkinLanguage* language,
                   ICmlHandlerFactory* handlers);
    ~CCmlController() override;

    // ---- ICmlController ----
    IxSkinObject* LoadContent(const std::wstring& path, ICmlObject* parent,
                              const platform::Rect& rect) override;
    bool LoadWindow(const std::wstring& path, IxSkinObject* target,
                    const platform::Rect* rect) override;
    void Release() override;

    // LoadContent under an existing control (a page handler's frame).
    IxSkinObject* LoadContent(const std::wstring& path, IxSkinObject& parent,
                              const platform::Rect& rect);
    // A document held in memory, built into target as LoadWindow does.
    bool LoadWindowFromText(std::string_view utf8, const std::wstring& name, IxSkinObject* target,
                            const platform::Rect* rect);

    bool IsInert() const { return parser_ == nullptr; }
    const std::wstring& SkinFolder() const { return context_.SkinFolder(); }
    // The path of the document name in the skin folder ("%s%s.cml").
    std::wstring DocumentPath(const std::wstring& name) const;
    CCmlContext& Context() { return context_; }
    CCmlDiagnostics& Diagnostics() { return context_.Diagnostics(); }
    CCmlParser* Parser() const { return parser_; }

    // ---- control identifiers (process-wide) ----
    static int NextControlId();
    // Sets the counter (the last identifier given); for tests.
    static void SetControlIdCounter(int counter);

    // ---- ICmlParserListener ----
    ICmlObject* CreateElement(const std::wstring& name, ICmlObject* parent) override;
    int SetAttribute(ICmlObject* object, const std::wstring& name,
                     const std::wstring& value) override;
    int Commit(ICmlObject* object) override;
    void Complete(ICmlObject* root) override;
    IXmlObject* CreateResourceObject(const std::wstring& name) override;

  private:
    // The wrapper LoadWindow builds into, by the target's type.
    ICmlObject* WrapTarget(IxSkinObject& target);
    // Runs build with the document named in findings and the depth bounded.
    template <class Build>
    bool Building(const std::wstring& document, Build&& build);

    CCmlContext context_;
    CCmlParser* parser_ = nullptr;
    int depth_ = 0;
};
