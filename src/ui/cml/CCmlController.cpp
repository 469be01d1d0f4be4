/*
 * Drives markup builds. It owns the shared context and the parser, wraps a target control in a
 * fitting element object, and acts as the parser's listener that creates, fills and commits
 * elements. Every build passes through Building, which swaps the document and style named in
 * findings and restores them afterwards, while bounding how deep builds nest. Control identifiers
 * come from one counter shared by the whole process.
 */
#include "ui/cml/CCmlController.h"

#include "ui/cml/CCmlCanvas.h"
#include "ui/cml/CCmlMenu.h"
#include "ui/cml/CCmlObject.h"
#include "ui/cml/CCmlParser.h"
#include "ui/cml/CCmlWindow.h"
#include "ui/cml/CmlElementFactory.h"
#include "ui/controls/CxSkinDialog.h"
#include "ui/controls/CxSkinMenu.h"
#include "ui/controls/IxSkinObject.h"
#include "ui/markup/CXmlObject.h"

namespace {

int& IdCounter() {
    // Starts at the base, so the first identifier given is 10001.
    static int counter = CCmlController::kFirstIdBase;
    return counter;
}

}  // namespace

CCmlController::CCmlController(const std::wstring& skinFolder, IxSkinLanguage* language,
                               ICmlHandlerFactory* handlers) {
    context_.SetSkinFolder(skinFolder);
    context_.SetLanguage(language);
    context_.SetHandlers(handlers);
    context_.SetController(this);
    parser_ = new CCmlParser(this, &context_.Diagnostics());
    parser_->SetBasePath(skinFolder);
    // Without the dictionary the parser is released and left null, and every later build returns
    // false.
    if (!parser_->LoadDictionary(skinFolder + kDictionaryName)) {
        context_.Diagnostics().SetDocument(skinFolder + kDictionaryName);
        context_.Diagnostics().Report(CCmlDiagnostics::Kind::Unreadable, L"", {}, {});
        parser_->Release();
        parser_ = nullptr;
    }
}

CCmlController::~CCmlController() {
    if (parser_) {
        parser_->Release();
    }
}

void CCmlController::Release() {
    delete this;
}

std::wstring CCmlController::DocumentPath(const std::wstring& name) const {
    return context_.SkinFolder() + name + L".cml";
}

int CCmlController::NextControlId() {
    int& counter = IdCounter();
    // With the counter at 60000 the call gives 60001. The next call finds 60001 above the limit,
    // resets the counter to 30000 and gives 30001.
    if (counter > kIdWrapAbove) {
        counter = kIdWrapTo;
    }
    return ++counter;
}

void CCmlController::SetControlIdCounter(int counter) {
    IdCounter() = counter;
}

template <class Build>
bool CCmlController::Building(const std::wstring& document, Build&& build) {
    CCmlDiagnostics& diagnostics = context_.Diagnostics();
    if (!parser_) {
        return false;
    }
    // An embed in a page triggers another build inside this one, so depth_ counts the nesting and
    // stops it at kMaxBuildDepth.
    if (depth_ >= kMaxBuildDepth) {
        diagnostics.Report(CCmlDiagnostics::Kind::Limit, L"Embed", {}, document,
                           L"pages embedded deeper than " + std::to_wstring(kMaxBuildDepth));
        return false;
    }
    // The outer document and style are saved, so findings from a nested page name that page, and
    // the outer names apply again once it returns.
    const std::wstring outerDocument = diagnostics.Document();
    const std::wstring outerStyle = diagnostics.StyleSource();
    diagnostics.SetDocument(document);
    diagnostics.SetStyleSource({});
    ++depth_;
    const bool built = build();
    --depth_;
    diagnostics.SetDocument(outerDocument);
    diagnostics.SetStyleSource(outerStyle);
    return built;
}

IxSkinObject* CCmlController::LoadContent(const std::wstring& path, ICmlObject* parent,
                                          const platform::Rect& rect) {
    IxSkinObject* control = nullptr;
    Building(path, [&] {
        ICmlObject* root = parser_->Parse(path, parent, &rect);
        if (!root) {
            return false;
        }
        control = root->GetControl();
        // A root control that no window took would go with its element.
        auto* element = dynamic_cast<CCmlObject*>(root);
        // A root control that never got a parent window would be destroyed with the element, so it
        // is not returned.
        if (element && element->ControlElement() && !element->ControlElement()->Parent()) {
            control = nullptr;
        }
        // The root element is released in every case; the caller only ever gets the control.
        root->Release();
        return control != nullptr;
    });
    return control;
}

IxSkinObject* CCmlController::LoadContent(const std::wstring& path, IxSkinObject& parent,
                                          const platform::Rect& rect) {
    // The wrapper exists only for this build and is released whether or not a control came out.
    ICmlObject* wrapper = WrapTarget(parent);
    IxSkinObject* control = wrapper ? LoadContent(path, wrapper, rect) : nullptr;
    if (wrapper) {
        wrapper->Release();
    }
    return control;
}

bool CCmlController::LoadWindow(const std::wstring& path, IxSkinObject* target,
                                const platform::Rect* rect) {
    if (!target) {
        return false;
    }
    return Building(path, [&] {
        ICmlObject* wrapper = WrapTarget(*target);
        if (!wrapper) {
            return false;
        }
        ICmlObject* root = parser_->Parse(path, wrapper, rect);
        // The wrapper is released as soon as parsing ends; success means only that a root element
        // was made.
        wrapper->Release();
        return root != nullptr;
    });
}

bool CCmlController::LoadWindowFromText(std::string_view utf8, const std::wstring& name,
                                        IxSkinObject* target, const platform::Rect* rect) {
    if (!target) {
        return false;
    }
    return Building(name, [&] {
        ICmlObject* wrapper = WrapTarget(*target);
        if (!wrapper) {
            return false;
        }
        ICmlObject* root = parser_->ParseUtf8(utf8, wrapper, rect);
        wrapper->Release();
        return root != nullptr;
    });
}

ICmlObject* CCmlController::WrapTarget(IxSkinObject& target) {
    // The wrapper is chosen by type name, then checked with a cast. A name that does not match the
    // real type gives null, and any other type gets a canvas.
    const std::wstring type = target.GetTypeName();
    if (type == L"Dialog") {
        auto* dialog = dynamic_cast<CxSkinDialog*>(&target);
        return dialog ? new CCmlWindow(context_, *dialog) : nullptr;
    }
    if (type == L"SkinMenu") {
        auto* menu = dynamic_cast<CxSkinMenu*>(&target);
        return menu ? new CCmlMenu(context_, *menu) : nullptr;
    }
    return new CCmlCanvas(context_, target);
}

ICmlObject* CCmlController::CreateElement(const std::wstring& name, ICmlObject* parent) {
    // Names the element factory does not know give null, and no identifier is taken for them.
    CCmlObject* object = cml::CreateElement(name, context_);
    if (!object) {
        return nullptr;
    }
    // Every created element takes the next identifier, whether or not it later makes a control.
    object->SetId(NextControlId());
    object->SetParent(parent);
    return object;
}

int CCmlController::SetAttribute(ICmlObject* object, const std::wstring& name,
                                 const std::wstring& value) {
    // A null object counts as nothing applied.
    return object ? object->SetAttribute(name, value) : 0;
}

int CCmlController::Commit(ICmlObject* object) {
    return object ? object->Commit() : 0;
}

void CCmlController::Complete(ICmlObject* root) {
    if (root) {
        root->NotifyLoaded();
    }
}

// The name is ignored: every resource gets a plain XML object.
IXmlObject* CCmlController::CreateResourceObject(const std::wstring&) {
    return new CXmlObject();
}
