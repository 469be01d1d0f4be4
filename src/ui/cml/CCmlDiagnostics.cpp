/*
 * Records markup build findings and writes a capped number of them to the debug output. Report
 * stamps each finding with the current document and, when attributes come from a style, with that
 * style's name. Describe renders a finding as a single line.
 */
#include "ui/cml/CCmlDiagnostics.h"

#include "platform/debug/DebugLog.h"

namespace {

const wchar_t* KindText(CCmlDiagnostics::Kind kind) {
    switch (kind) {
        case CCmlDiagnostics::Kind::BadValue:
            return L"bad value, attribute ignored";
        case CCmlDiagnostics::Kind::UnknownAttribute:
            return L"unknown attribute, ignored";
        case CCmlDiagnostics::Kind::MissingPicture:
            return L"picture cannot be loaded, attribute ignored";
        case CCmlDiagnostics::Kind::MissingKey:
            return L"language key has no text, the key is shown";
        case CCmlDiagnostics::Kind::NoControl:
            return L"element has no control, its attributes are not applied";
        case CCmlDiagnostics::Kind::NoEffect:
            return L"the control has no such property, attribute has no effect";
        case CCmlDiagnostics::Kind::Limit:
            return L"limit reached, the rest is not built";
        case CCmlDiagnostics::Kind::Unreadable:
            return L"document cannot be read";
    }
    // Reached only for a kind value outside the enumeration.
    return L"";
}

}  // namespace

void CCmlDiagnostics::Report(Kind kind, const std::wstring& element, const std::wstring& attribute,
                             const std::wstring& value, const std::wstring& detail) {
    std::wstring where = detail;
    if (!style_.empty()) {
        where = L"from style \"" + style_ + L"\"" + (detail.empty() ? L"" : L", " + detail);
    }
    // Every finding is kept; the cap below only limits what is written out.
    findings_.push_back({kind, document_, element, attribute, value, where});
    if (linesWritten_ < kMaxDebugLines) {
        ++linesWritten_;
        platform::DebugOutput(Describe(findings_.back()) + L"\n");
    }
}

std::wstring CCmlDiagnostics::Describe(const Finding& f) {
    // For example: markup: a.cml: <Button> Width="abc": bad value, attribute ignored.
    std::wstring line = L"markup: " + f.document + L": <" + f.element + L">";
    if (!f.attribute.empty()) {
        line += L" " + f.attribute + L"=\"" + f.value + L"\"";
    } else if (!f.value.empty()) {
        line += L" \"" + f.value + L"\"";
    }
    line += L": ";
    line += KindText(f.kind);
    if (!f.detail.empty()) {
        line += L" (" + f.detail + L")";
    }
    return line;
}
