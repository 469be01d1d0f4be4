/*
 * Builds a tree of element objects from a markup document by walking its nodes and passing each
 * element name and attribute to the listener, which creates and sets up the objects. Build
 * prepares the root, then BuildChildren recurses depth-first. Each element gets the "Control" type
 * style, then its own type's style, then its attributes in document order, where a "Style"
 * attribute pulls in a keyed style's setters at that point; Commit follows. Style dictionaries
 * come from LoadDictionary into styles_, which this parser owns and releases. built_ and
 * limitReported_ are saved and restored around each Build, so a Build started during another keeps
 * counts of its own.
 */
#include "ui/cml/CCmlParser.h"

#include <vector>

#include "ui/cml/CCmlDiagnostics.h"
#include "ui/cml/CmlValues.h"
#include "ui/cml/ICmlObject.h"
#include "ui/cml/ICmlParserListener.h"
#include "ui/markup/IXmlObject.h"

namespace {

std::wstring Str(std::wstring_view text) {
    return std::wstring(text);
}

// A setter counts only with exactly "Property" then "Value".
bool ReadSetter(const IXmlObject& setter, std::wstring& property, std::wstring& value) {
    // The reads run only once the name and the count of two have matched. property and value may
    // hold a partial read after a false return, so callers use them only on true.
    std::wstring name1, name2;
    return setter.GetName() == L"Setter" && setter.GetAttributeCount() == 2 &&
           setter.GetAttribute(0, name1, property) && setter.GetAttribute(1, name2, value) &&
           name1 == L"Property" && name2 == L"Value";
}

// Linear scan with an exact, case-sensitive name comparison.
bool NodeHasAttribute(const CXmlNode& node, const std::wstring& name) {
    for (int i = 0; i < node.AttributeCount(); ++i) {
        if (node.AttributeName(i) == name) {
            return true;
        }
    }
    return false;
}

}  // namespace

CCmlParser::CCmlParser(ICmlParserListener* listener, CCmlDiagnostics* diagnostics)
    : listener_(listener), diagnostics_(diagnostics) {}

// Every dictionary tree stored by LoadDictionary belongs to the parser until this point.
CCmlParser::~CCmlParser() {
    for (auto& [key, tree] : styles_) {
        tree->Release();
    }
}

// The destructor is protected, so a parser is destroyed through this call.
void CCmlParser::Release() {
    delete this;
}

ICmlObject* CCmlParser::Parse(const std::wstring& path, ICmlObject* object,
                              const platform::Rect* rect) {
    CXmlDocument document;
    // A file that does not load returns null before the listener hears anything.
    if (!document.LoadFromFile(path)) {
        return nullptr;
    }
    return Build(document, object, rect);
}

ICmlObject* CCmlParser::ParseUtf8(std::string_view bytes, ICmlObject* object,
                                  const platform::Rect* rect) {
    CXmlDocument document;
    if (!document.LoadFromUtf8(bytes.data(), bytes.size())) {
        return nullptr;
    }
    return Build(document, object, rect);
}

ICmlObject* CCmlParser::Build(const CXmlDocument& document, ICmlObject* object,
                              const platform::Rect* rect) {
    const CXmlNode node = document.Root();
    if (!node || !listener_) {
        return nullptr;
    }
    const std::wstring name = Str(node.Name());
    // With a rectangle, the root is a new element created under object. Without one, object itself
    // takes the root's attributes and children and is not committed here.
    ICmlObject* root = rect ? listener_->CreateElement(name, object) : object;
    // An unknown root (or "Window" under LoadContent) builds nothing.
    if (!root) {
        return nullptr;
    }
    // A page embedded while this document is built has counts of its own.
    const std::size_t outerBuilt = built_;
    const bool outerReported = limitReported_;
    // The root counts as the first element, so with kMaxElements at 4096 a document builds the
    // root plus at most 4095 more.
    built_ = 1;
    limitReported_ = false;
    ApplyStyles(root, name);
    // The rectangle's four values go in after the type styles and before the document's
    // attributes. A Width or Height written on the root therefore reaches the listener later,
    // while Left and Top are offset by the rectangle instead.
    if (rect) {
        listener_->SetAttribute(root, L"Left", std::to_wstring(rect->left));
        listener_->SetAttribute(root, L"Top", std::to_wstring(rect->top));
        listener_->SetAttribute(root, L"Width", std::to_wstring(rect->right - rect->left));
        listener_->SetAttribute(root, L"Height", std::to_wstring(rect->bottom - rect->top));
    }
    ApplyRootAttributes(root, node, rect);
    if (rect) {
        listener_->Commit(root);
    }
    // Children start at depth 1. An element at nesting level d is built by the call that has depth
    // d, so level kMaxDepth is refused.
    BuildChildren(node, root, 1);
    built_ = outerBuilt;
    limitReported_ = outerReported;
    // Complete runs even when a limit cut the build short.
    listener_->Complete(root);
    return root;
}

void CCmlParser::ApplyRootAttributes(ICmlObject* root, const CXmlNode& node,
                                     const platform::Rect* rect) {
    // The root's name is the type key a "Style" attribute is looked up under.
    const std::wstring rootName = Str(node.Name());
    for (int i = 0; i < node.AttributeCount(); ++i) {
        const std::wstring name = Str(node.AttributeName(i));
        std::wstring value = Str(node.AttributeValue(i));
        if (name == L"Style") {
            ApplyNamedStyle(root, node, rootName, value);
            continue;
        }
        if (rect && (name == L"Left" || name == L"Top")) {
            // Only a number moves; anything else stays as written, to be
            // reported as such.
            if (const auto n = cml::ParseInteger(value)) {
                // The sum is taken in long long, so two large ints cannot overflow. For example,
                // Left "10" in a rectangle whose left is 100 becomes "110".
                const long long moved =
                    static_cast<long long>(*n) + (name == L"Left" ? rect->left : rect->top);
                value = std::to_wstring(moved);
            }
        }
        listener_->SetAttribute(root, name, value);
    }
}

void CCmlParser::BuildChildren(const CXmlNode& node, ICmlObject* parent, int depth) {
    // Each element is committed before its own children are built.
    for (CXmlNode child = node.FirstChild(); child; child = child.NextSibling()) {
        const std::wstring name = Str(child.Name());
        if (depth >= kMaxDepth) {
            ReportLimit(name, L"nesting deeper than " + std::to_wstring(kMaxDepth));
            // return abandons this parent's remaining children, but the caller's loop goes on with
            // its next sibling. After the element limit is reached, every later call stops at
            // once.
            return;
        }
        if (built_ >= kMaxElements) {
            ReportLimit(name, L"more than " + std::to_wstring(kMaxElements) + L" elements");
            return;
        }
        ICmlObject* object = listener_->CreateElement(name, parent);
        if (!object) {
            // A name the listener refuses is skipped along with its whole subtree and is not
            // counted.
            continue;
        }
        ++built_;
        ApplyStyles(object, name);
        ApplyAttributes(object, child);
        listener_->Commit(object);
        BuildChildren(child, object, depth + 1);
    }
}

void CCmlParser::ApplyStyles(ICmlObject* object, const std::wstring& elementName) {
    // The element type's setters reach the listener after the generic "Control" ones.
    ApplyTypeStyle(object, kControlStyle);
    ApplyTypeStyle(object, elementName);
}

void CCmlParser::ApplyAttributes(ICmlObject* object, const CXmlNode& node) {
    const std::wstring elementName = Str(node.Name());
    for (int i = 0; i < node.AttributeCount(); ++i) {
        const std::wstring name = Str(node.AttributeName(i));
        // A keyed style takes effect at its place among the attributes, skipping properties the
        // element sets itself.
        if (name == L"Style") {
            ApplyNamedStyle(object, node, elementName, Str(node.AttributeValue(i)));
        } else {
            listener_->SetAttribute(object, name, Str(node.AttributeValue(i)));
        }
    }
}

void CCmlParser::ApplyTypeStyle(ICmlObject* object, const std::wstring& typeKey) {
    const auto entry = styles_.find(typeKey);
    // A type with no dictionary applies nothing and reports nothing.
    if (entry == styles_.end()) {
        return;
    }
    // While the setters run, the diagnostics attribute each finding to this style. The source is
    // cleared afterwards, so later findings belong to the element.
    if (diagnostics_) {
        diagnostics_->SetStyleSource(typeKey);
    }
    ApplySetters(object, *entry->second, nullptr);
    if (diagnostics_) {
        diagnostics_->SetStyleSource({});
    }
}

void CCmlParser::ApplyNamedStyle(ICmlObject* object, const CXmlNode& node,
                                 const std::wstring& typeKey, const std::wstring& styleKey) {
    const IXmlObject* style = FindStyle(typeKey, styleKey);
    // An unknown style key is ignored silently.
    if (!style) {
        return;
    }
    if (diagnostics_) {
        // The source reads as type, slash, key.
        diagnostics_->SetStyleSource(typeKey + L"/" + styleKey);
    }
    ApplySetters(object, *style, &node);
    if (diagnostics_) {
        diagnostics_->SetStyleSource({});
    }
}

void CCmlParser::ApplySetters(ICmlObject* object, const IXmlObject& parent,
                              const CXmlNode* skipFor) {
    std::wstring property, value;
    for (int i = 0; i < parent.GetChildCount(); ++i) {
        const IXmlObject* setter = parent.GetChild(i);
        // Children that are not well-formed setters are skipped without a report.
        if (!setter || !ReadSetter(*setter, property, value)) {
            continue;
        }
        // A keyed style never overrides what the element says itself.
        if (skipFor && NodeHasAttribute(*skipFor, property)) {
            continue;
        }
        listener_->SetAttribute(object, property, value);
    }
}

IXmlObject* CCmlParser::FindStyle(const std::wstring& typeKey, const std::wstring& styleKey) const {
    const auto entry = styles_.find(typeKey);
    if (entry == styles_.end()) {
        return nullptr;
    }
    const IXmlObject& root = *entry->second;
    std::wstring name, value;
    for (int i = 0; i < root.GetChildCount(); ++i) {
        IXmlObject* style = root.GetChild(i);
        // Only the value of a style's first attribute is compared, whatever that attribute is
        // called. The first match wins.
        if (style && style->GetName() == L"Style" && style->GetAttribute(0, name, value) &&
            value == styleKey) {
            return style;
        }
    }
    return nullptr;
}

bool CCmlParser::LoadDictionary(const std::wstring& path) {
    IXmlObject* list = LoadResourceTree(path);
    if (!list) {
        return false;
    }
    std::vector<std::wstring> pending;
    // A root with any other name loads no dictionaries, yet the call still returns true.
    if (list->GetName() == kMergedListName) {
        std::wstring name, value;
        for (int i = 0; i < list->GetChildCount(); ++i) {
            if (list->GetChild(i)->GetAttribute(0, name, value)) {
                pending.push_back(value);
            }
        }
    }
    // The list tree is released before its sources are read, because only the collected paths are
    // needed.
    list->Release();
    for (const std::wstring& source : pending) {
        // Paths resolve against basePath_, so SetBasePath must come before this.
        IXmlObject* tree = LoadResourceTree(cml::ResolveImagePath(basePath_, source));
        if (!tree) {
            continue;  // a listed file that cannot be read is skipped
        }
        const std::wstring rootName = tree->GetName();
        // The key is the root name up to its first dot. For example, "Button.Styles" becomes
        // "Button", and a name with no dot is its own key.
        const std::wstring key = rootName.substr(0, rootName.find(L'.'));
        // The first dictionary of a type wins.
        if (!styles_.emplace(key, tree).second) {
            // A later dictionary for a key already loaded, in this call or an earlier one, is
            // released unused.
            tree->Release();
        }
    }
    return true;
}

IXmlObject* CCmlParser::LoadResourceTree(const std::wstring& path) {
    CXmlDocument document;
    // Resource objects come from the listener, so without one nothing loads.
    if (!document.LoadFromFile(path) || !document.Root() || !listener_) {
        return nullptr;
    }
    return BuildResourceTree(document.Root(), nullptr);
}

IXmlObject* CCmlParser::BuildResourceTree(const CXmlNode& node, IXmlObject* parent) {
    const std::wstring name = Str(node.Name());
    IXmlObject* object = listener_->CreateResourceObject(name);
    if (!object) {
        return nullptr;
    }
    // Init comes before the attributes, and EndElement comes after all children are added, so each
    // object has its whole subtree by then.
    object->Init(name, parent);
    for (int i = 0; i < node.AttributeCount(); ++i) {
        object->SetAttribute(Str(node.AttributeName(i)), Str(node.AttributeValue(i)));
    }
    for (CXmlNode child = node.FirstChild(); child; child = child.NextSibling()) {
        // A child the listener cannot create is dropped with its subtree.
        if (IXmlObject* built = BuildResourceTree(child, object)) {
            object->AddChild(built);
        }
    }
    object->EndElement();
    return object;
}

void CCmlParser::ReportLimit(const std::wstring& element, const std::wstring& what) {
    // Only the first limit in a document is reported. Build resets the flag and restores it
    // afterwards.
    if (diagnostics_ && !limitReported_) {
        limitReported_ = true;
        diagnostics_->Report(CCmlDiagnostics::Kind::Limit, element, {}, {}, what);
    }
}
