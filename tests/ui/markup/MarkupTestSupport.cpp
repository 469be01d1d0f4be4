/*
 * These helpers render parsed markup as compact text so tests can compare a whole result in one
 * string. DumpDocument walks a CXmlDocument through its node handles, and DumpTree walks an
 * IXmlObject tree through its child list; both use the same name(attrs)'text'[children] format.
 * TreeCollector records each element name it is asked to create, keeps the last parsed root, and
 * collects error messages.
 */
#include "ui/markup/MarkupTestSupport.h"

#include "platform/text/Utf.h"
#include "ui/markup/CXmlObject.h"

namespace {

// An attribute list is written only when there are attributes, and text only when it is non-empty.
// Children are separated by commas, so "<r a=\"1\"><x/></r>" dumps as "r(a=1)[x]".
void DumpNode(std::string& out, CXmlNode node) {
    out += platform::ToUtf8(node.Name());
    if (node.AttributeCount() > 0) {
        out += '(';
        for (int i = 0; i < node.AttributeCount(); ++i) {
            if (i > 0) {
                out += ',';
            }
            out += platform::ToUtf8(node.AttributeName(i));
            out += '=';
            out += platform::ToUtf8(node.AttributeValue(i));
        }
        out += ')';
    }
    if (!node.Text().empty()) {
        out += '\'';
        out += platform::ToUtf8(node.Text());
        out += '\'';
    }
    if (node.HasChildren()) {
        out += '[';
        for (CXmlNode child = node.FirstChild(); child; child = child.NextSibling()) {
            // Nodes carry no position counter, so the first child is recognised by its table index
            // when deciding where commas go.
            if (child.Index() != node.FirstChild().Index()) {
                out += ',';
            }
            DumpNode(out, child);
        }
        out += ']';
    }
}

// Uses the same format as DumpNode over an object tree. When ignoreContainerText is set, an object
// with children has its text left out, and only leaves show text.
void DumpObject(std::string& out, const IXmlObject& object, bool ignoreContainerText) {
    out += platform::ToUtf8(object.GetName());
    if (object.GetAttributeCount() > 0) {
        out += '(';
        std::wstring name;
        std::wstring value;
        for (int i = 0; i < object.GetAttributeCount(); ++i) {
            object.GetAttribute(i, name, value);
            if (i > 0) {
                out += ',';
            }
            out += platform::ToUtf8(name);
            out += '=';
            out += platform::ToUtf8(value);
        }
        out += ')';
    }
    const bool container = object.GetChildCount() > 0;
    if (!object.GetText().empty() && !(container && ignoreContainerText)) {
        out += '\'';
        out += platform::ToUtf8(object.GetText());
        out += '\'';
    }
    if (container) {
        out += '[';
        for (int i = 0; i < object.GetChildCount(); ++i) {
            if (i > 0) {
                out += ',';
            }
            DumpObject(out, *object.GetChild(i), ignoreContainerText);
        }
        out += ']';
    }
}

}  // namespace

// Walks the root and its top-level siblings, joining them with " | " as in "a | b't'". A null root
// gives "".
std::string DumpDocument(const CXmlDocument& document) {
    std::string out;
    for (CXmlNode node = document.Root(); node; node = node.NextSibling()) {
        if (!out.empty()) {
            out += " | ";
        }
        DumpNode(out, node);
    }
    return out;
}

std::string DumpTree(const IXmlObject& root, bool ignoreContainerText) {
    std::string out;
    DumpObject(out, root, ignoreContainerText);
    return out;
}

// Releases the last tree that OnParsed handed over, if there is one.
TreeCollector::~TreeCollector() {
    if (root) {
        root->Release();
    }
}

// Names are recorded in call order, and each call returns a new CXmlObject for that element.
IXmlObject* TreeCollector::CreateObject(const std::wstring& elementName) {
    created.push_back(elementName);
    return new CXmlObject();
}

// Releases any earlier root before keeping the new one, so a collector reused for several parses
// holds only the latest tree.
void TreeCollector::OnParsed(IXmlObject* parsed) {
    if (root) {
        root->Release();
    }
    root = parsed;
}

void TreeCollector::OnError(const std::wstring& message) {
    errors.push_back(message);
}
