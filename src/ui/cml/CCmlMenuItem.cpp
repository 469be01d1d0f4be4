/*
 * Collects a "SkinMenuItem" element's attributes and turns them into one item of its parent's
 * menu. Name, Flags and Content are stored on the element for AddItem. Each other effective
 * attribute is parsed and checked when it is set, then queued as a closure together with its
 * attribute name and text. Commit adds the item and replays the closures in document order on the
 * new item. It reports any exception against the attribute that queued it, then clears all state.
 */
#include "ui/cml/CCmlMenuItem.h"

#include <exception>

#include "platform/text/Utf.h"
#include "ui/cml/CCmlMenu.h"
#include "ui/cml/CmlAttributes.h"
#include "ui/cml/CmlValues.h"
#include "ui/controls/CxSkinMenu.h"
#include "ui/controls/CxSkinMenuItem.h"

namespace {

using Element = CCmlMenuItem;
using Item = CxSkinMenuItem;
// The bit passed to SetFontStyle for the weight Bold; any other weight passes 0.
constexpr int kFontBold = 1;

// Queues set and reports Applied at once; a value the item refuses shows up only at Commit,
// through the diagnostics.
CmlOutcome Defer(Element& e, const wchar_t* attribute, const std::wstring& v, Element::Later set) {
    e.Defer(attribute, v, std::move(set));
    return CmlOutcome::Applied;
}

// Parses the colour now, so a bad one is BadValue immediately, and the closure captures the parsed
// ARGB by value; Set is a template argument, so each colour attribute names only its setter.
template <void (*Set)(Item&, std::uint32_t)>
CmlOutcome Colour(Element& e, const wchar_t* attribute, const std::wstring& v) {
    const auto argb = cml::ParseColour(v);
    if (!argb) {
        return CmlOutcome::BadValue;
    }
    return Defer(e, attribute, v, [argb = *argb](Item& item) { Set(item, argb); });
}

void NormalBackground(Item& item, std::uint32_t argb) {
    item.SetBackgroundColor(argb);
}
void HoverBackground(Item& item, std::uint32_t argb) {
    // Hover background and foreground are set together, so each keeps the other's current value:
    // with Over.Background before Over.Text.Foreground, the second call reads back the background
    // the first one set.
    item.SetHoverColors(argb, item.HoverForeground());
}
void NormalForeground(Item& item, std::uint32_t argb) {
    item.SetForeground(argb);
}
void HoverForeground(Item& item, std::uint32_t argb) {
    item.SetHoverColors(item.HoverBackground(), argb);
}

// A picture checked now and handed to the item at Commit.
CmlOutcome Picture(Element& e, const wchar_t* attribute, const std::wstring& v,
                   void (*set)(Item&, const std::wstring&)) {
    // Nothing is queued unless ApplyImage calls back with a path; the closure captures path and
    // set by value because it runs at Commit, after this call has returned.
    return cml::ApplyImage(e, v, [&](const std::wstring& path) {
        e.Defer(attribute, v, [set, path](Item& item) { set(item, path); });
    });
}

// Returns one flag only, the first of Separator, Checked and Disabled found anywhere in the value:
// "Checked|Disabled" gives kChecked alone, "Separator,Checked" gives kSeparator, and text with
// none of them gives 0.
int FlagsFor(const std::wstring& v) {
    if (v.find(L"Separator") != std::wstring::npos) {
        return Item::kSeparator;
    }
    if (v.find(L"Checked") != std::wstring::npos) {
        return Item::kChecked;
    }
    if (v.find(L"Disabled") != std::wstring::npos) {
        return Item::kGrayed;
    }
    return 0;
}

const cml::Table<Element>& ItemTable() {
    static const cml::Table<Element> table = {
        {L"Name",
         [](CCmlObject&, Element& e, const std::wstring& v) {
             e.Name() = v;
             return CmlOutcome::Applied;
         }},
        {L"Flags",
         [](CCmlObject&, Element& e, const std::wstring& v) {
             // Each Flags attribute replaces the earlier value rather than adding to it.
             e.Flags() = FlagsFor(v);
             return CmlOutcome::Applied;
         }},
        {L"Content",
         [](CCmlObject&, Element& e, const std::wstring& v) {
             // Content goes through Text, so it is taken from the language, unlike Name, which is
             // kept as written.
             e.Content() = e.Text(L"Content", v);
             return CmlOutcome::Applied;
         }},
        {L"Height",
         [](CCmlObject&, Element& e, const std::wstring& v) {
             const auto n = cml::ParseInteger(v);
             // Negative heights are refused before anything is queued: -1 is BadValue, while 0 is
             // accepted.
             if (!n || *n < 0) {
                 return CmlOutcome::BadValue;
             }
             return Defer(e, L"Height", v, [n = *n](Item& item) { item.SetItemHeight(n); });
         }},
        {L"TitleWidth",
         [](CCmlObject&, Element& e, const std::wstring& v) {
             const auto n = cml::ParseInteger(v);
             if (!n || *n < 0) {
                 return CmlOutcome::BadValue;
             }
             return Defer(e, L"TitleWidth", v, [n = *n](Item& item) { item.SetTitleWidth(n); });
         }},
        {L"SkipTitleDrawing", cml::NoEffectText<Element>},
        {L"DrawTextContent", cml::NoEffectText<Element>},
        {L"Effect", cml::NoEffectText<Element>},
        {L"Image.Icon",
         [](CCmlObject&, Element& e, const std::wstring& v) {
             return Picture(e, L"Image.Icon", v, [](Item& item, const std::wstring& path) {
                 item.SetItemContentImage(path);
             });
         }},
        {L"Image.Check", cml::NoEffectImage<Element>},
        {L"Image.SubMenu", cml::NoEffectImage<Element>},
        {L"Image.Separator", cml::NoEffectImage<Element>},
        {L"Normal.Background",
         [](CCmlObject&, Element& e, const std::wstring& v) {
             return Colour<NormalBackground>(e, L"Normal.Background", v);
         }},
        {L"Over.Background",
         [](CCmlObject&, Element& e, const std::wstring& v) {
             return Colour<HoverBackground>(e, L"Over.Background", v);
         }},
        {L"Normal.Image.Background",
         [](CCmlObject&, Element& e, const std::wstring& v) {
             // The normal picture is the first argument of LoadImage; the over picture below is
             // the second.
             return Picture(e, L"Normal.Image.Background", v,
                            [](Item& item, const std::wstring& path) { item.LoadImage(path, {}); });
         }},
        {L"Over.Image.Background",
         [](CCmlObject&, Element& e, const std::wstring& v) {
             return Picture(e, L"Over.Image.Background", v,
                            [](Item& item, const std::wstring& path) { item.LoadImage({}, path); });
         }},
        {L"Normal.Image.Content", cml::NoEffectImage<Element>},
        {L"Over.Image.Content", cml::NoEffectImage<Element>},
        {L"Normal.Text.Foreground",
         [](CCmlObject&, Element& e, const std::wstring& v) {
             return Colour<NormalForeground>(e, L"Normal.Text.Foreground", v);
         }},
        {L"Over.Text.Foreground",
         [](CCmlObject&, Element& e, const std::wstring& v) {
             return Colour<HoverForeground>(e, L"Over.Text.Foreground", v);
         }},
        {L"Normal.Text.FontName",
         [](CCmlObject&, Element& e, const std::wstring& v) {
             // v is captured by copy, since the attribute's text is only borrowed for the length
             // of this call.
             return Defer(e, L"Normal.Text.FontName", v,
                          [v](Item& item) { item.SetFontFamily(v); });
         }},
        {L"Normal.Text.FontWeight",
         [](CCmlObject&, Element& e, const std::wstring& v) {
             const int bits = v == L"Bold" ? kFontBold : 0;
             return Defer(e, L"Normal.Text.FontWeight", v,
                          [bits](Item& item) { item.SetFontStyle(bits); });
         }},
        {L"Normal.Text.FontHeight",
         [](CCmlObject&, Element& e, const std::wstring& v) {
             // A height ItemFontHeight cannot read is BadValue and nothing is queued.
             const auto height = cml::ItemFontHeight(v);
             if (!height) {
                 return CmlOutcome::BadValue;
             }
             return Defer(e, L"Normal.Text.FontHeight", v,
                          [h = *height](Item& item) { item.SetFontSize(h); });
         }},
        {L"Over.Text.FontName", cml::NoEffectText<Element>},
        {L"Over.Text.FontWeight", cml::NoEffectText<Element>},
        {L"Over.Text.FontHeight",
         [](CCmlObject&, Element&, const std::wstring& v) {
             // Parsed like the normal height, so a malformed value is still BadValue, though a
             // valid one has no effect.
             return cml::ItemFontHeight(v) ? CmlOutcome::NoEffect : CmlOutcome::BadValue;
         }},
        {L"Normal.LightColor", cml::NoEffectColour<Element>},
        {L"Over.LightColor", cml::NoEffectColour<Element>},
    };
    return table;
}

}  // namespace

CCmlMenuItem::CCmlMenuItem(CCmlContext& context) : CCmlObject(context, L"SkinMenuItem") {}

void CCmlMenuItem::Defer(const std::wstring& attribute, const std::wstring& value, Later set) {
    // Entries are pushed in the order the attributes arrive, which is the order Commit applies
    // them.
    deferred_.push_back({attribute, value, std::move(set)});
}

CmlOutcome CCmlMenuItem::Apply(const std::wstring& name, const std::wstring& value) {
    // The element itself is the table's target, so the handlers reach name_, content_, flags_ and
    // Defer through its accessors.
    return cml::ApplyFrom(ItemTable(), *this, *this, name, value);
}

int CCmlMenuItem::Commit() {
    // Only a CCmlMenu parent with a wrapped menu can take the item. Any other parent, or none,
    // reports NoControl, drops the queued settings and returns 0, leaving name, content and flags
    // set.
    auto* parent = dynamic_cast<CCmlMenu*>(GetParent());
    CxSkinMenu* menu = parent ? parent->Menu() : nullptr;
    if (!menu) {
        context_.Diagnostics().Report(CCmlDiagnostics::Kind::NoControl, ElementName(), {}, name_,
                                      L"not inside a menu");
        deferred_.clear();
        return 0;
    }
    menu->AddItem(name_, content_, flags_, 0);
    // The item just added is read back as the one at the last index.
    CxSkinMenuItem* item = menu->ItemAt(menu->GetItemCount() - 1);
    for (const Deferred& d : deferred_) {
        // Each queued setter runs on its own: one that throws is reported with its own attribute
        // and value, and the setters after it still run.
        try {
            d.set(*item);
        } catch (const std::exception& e) {
            context_.Diagnostics().Report(CCmlDiagnostics::Kind::BadValue, ElementName(),
                                          d.attribute, d.value, platform::FromUtf8(e.what()));
        }
    }
    // Everything is cleared and flags return to 0, so a later Commit starts from defaults.
    deferred_.clear();
    name_.clear();
    content_.clear();
    flags_ = 0;
    return 1;
}
