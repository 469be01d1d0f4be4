#include "platform/draw/FontTable.h"

#include <fontconfig/fontconfig.h>

#include <mutex>
#include <string>

#include "platform/text/Utf.h"

namespace platform {

namespace {

constexpr const wchar_t* kCjk = L"Noto Sans CJK SC";

// The Chinese faces to a face that covers CJK, the Latin ones to faces with
// the same metrics; the generic family last, for characters no named face
// has.
constexpr FontSubstitute kSubstitutes[] = {
    {L"Arial", L"Liberation Sans"},
    {L"Tahoma", L"Liberation Sans"},
    {L"Segoe UI", L"Liberation Sans"},
    {L"Verdana", L"DejaVu Sans"},
    {L"Times New Roman", L"Liberation Serif"},
    {L"Courier New", L"Liberation Mono"},
    {kChineseDefaultFace, kCjk},
    {L"SimHei", kCjk},
    {L"SimSun", kCjk},
    {L"NSimSun", kCjk},
    {L"Microsoft YaHei", kCjk},
    {L"\u5FAE\u8F6F\u96C5\u9ED1", kCjk},  // Microsoft YaHei in Chinese
    {L"\u9ED1\u4F53", kCjk},              // SimHei in Chinese
    {L"\u5B8B\u4F53", kCjk},              // SimSun in Chinese
    {L"Microsoft JhengHei", kCjk},
    {L"PMingLiU", kCjk},
    {L"sans-serif", L"Liberation Sans"},
    {L"sans-serif", kCjk},
};

bool Generic(const wchar_t* face) {
    return std::wstring_view(face) == L"sans-serif";
}

// The table as a fontconfig document. Named faces bind strongly, so that
// their substitute wins over fontconfig's own guesses; the generic family
// only adds fallbacks.
std::string SubstitutesDocument() {
    std::string doc =
        "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
        "<fontconfig>\n";
    for (const FontSubstitute& s : kSubstitutes) {
        doc += Generic(s.face) ? "  <alias>" : "  <alias binding=\"same\">";
        doc += "<family>" + ToUtf8(s.face) + "</family><prefer><family>" + ToUtf8(s.installed) +
               "</family></prefer></alias>\n";
    }
    doc += "</fontconfig>\n";
    return doc;
}

}  // namespace

std::span<const FontSubstitute> FontSubstitutes() {
    return kSubstitutes;
}

void ConfigureFonts() {
    static std::once_flag once;
    std::call_once(once, [] {
        FcInit();
        const std::string doc = SubstitutesDocument();
        FcConfigParseAndLoadFromMemory(FcConfigGetCurrent(),
                                       reinterpret_cast<const FcChar8*>(doc.c_str()), FcTrue);
    });
}

std::wstring ResolveFontFamily(const std::wstring& family) {
    ConfigureFonts();
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY,
                       reinterpret_cast<const FcChar8*>(ToUtf8(family).c_str()));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    std::wstring resolved;
    FcChar8* name = nullptr;
    if (match && FcPatternGetString(match, FC_FAMILY, 0, &name) == FcResultMatch) {
        resolved = FromUtf8(reinterpret_cast<const char*>(name));
    }
    if (match) {
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return resolved;
}

}  // namespace platform
