/*
 * Builds no control. It collects an embedded page's name, visibility and rectangle, then at Commit
 * asks the page handler found from its parent element to place that page.
 */
#include "ui/cml/CCmlEmbed.h"

#include "ui/cml/CmlValues.h"
#include "ui/cml/IEventListener.h"

CCmlEmbed::CCmlEmbed(CCmlContext& context) : CCmlObject(context, L"Embed") {}

CmlOutcome CCmlEmbed::Apply(const std::wstring& name, const std::wstring& value) {
    if (name == L"Name") {
        name_ = value;
        return CmlOutcome::Applied;
    }
    if (name == L"Visibility") {
        // Only the exact value "Hidden" hides the page; any other value shows it.
        visible_ = value != L"Hidden";
        return CmlOutcome::Applied;
    }
    // The pointer picks the field to fill, so all four coordinates share one parse and one
    // bad-value path.
    int* field = name == L"Left"     ? &left_
                 : name == L"Top"    ? &top_
                 : name == L"Width"  ? &width_
                 : name == L"Height" ? &height_
                                     : nullptr;
    if (!field) {
        return CmlOutcome::Unknown;
    }
    const auto n = cml::ParseCoordinate(value);
    if (!n) {
        return CmlOutcome::BadValue;
    }
    *field = *n;
    return CmlOutcome::Applied;
}

int CCmlEmbed::Commit() {
    auto* parent = dynamic_cast<CCmlObject*>(GetParent());
    IEventListener* handler = parent ? parent->FindHandler() : nullptr;
    // With no handler or no page name, nothing is placed and 0 is counted.
    if (!handler || name_.empty()) {
        return 0;
    }
    // The rectangle is built from the edges: Left 10 and Width 100 give a right edge of 110.
    return handler->EmbedPage(name_, {left_, top_, left_ + width_, top_ + height_}, visible_) ? 1
                                                                                              : 0;
}
