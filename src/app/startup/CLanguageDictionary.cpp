/*
 * Builds a key-to-text dictionary from one culture's string files and answers lookups. A separate
 * map holds one-shot overrides for the two message-box button keys. LoadCulture checks the culture
 * name, then lists and sorts the folder's ".xaml" files. It feeds each file to a CProfileParser,
 * which calls back CreateObject and OnParsed to copy sys:String elements into the entries. Lookup
 * checks the override map before the entries; SetEntry fills that map and TakeOneShot drains it.
 * The static helpers pick a culture from the setting or from the locale variables.
 */
#include "app/startup/CLanguageDictionary.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "platform/text/Utf.h"
#include "ui/markup/CProfileParser.h"
#include "ui/markup/CXmlObject.h"

namespace {

char Lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string Folded(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), Lower);
    return out;
}

bool HasXamlSuffix(const std::string& name) {
    // The name must be longer than the suffix and is compared without case, so "Main.XAML" counts
    // and ".xaml" alone does not.
    return name.size() > 5 && Folded(name.substr(name.size() - 5)) == ".xaml";
}

// The culture names a folder: letters, digits, '-' and '_' only, so a
// setting cannot lead the path anywhere else.
bool IsCultureName(const std::wstring& culture) {
    if (culture.empty() || culture.size() > 32) {
        return false;
    }
    return std::all_of(culture.begin(), culture.end(), [](wchar_t c) {
        return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') ||
               c == L'-' || c == L'_';
    });
}

}  // namespace

CLanguageDictionary::CLanguageDictionary(std::wstring programFolder)
    : programFolder_(std::move(programFolder)) {}

bool CLanguageDictionary::LoadCulture(const std::wstring& culture) {
    entries_.clear();
    languageName_.clear();
    // This is set even when the load fails, so IsLoaded only tells that a load was tried. culture_
    // keeps the last culture that succeeded.
    loaded_ = true;
    if (!IsCultureName(culture)) {
        return false;
    }
    const std::wstring folder = programFolder_ + L"lang/" + culture + L"/";
    const std::filesystem::path native(platform::ToUtf8(folder));

    std::vector<std::string> names;
    std::error_code ec;
    // An error opening or advancing the listing ends it. A folder that cannot be read therefore
    // yields no names, and the load fails.
    for (std::filesystem::directory_iterator it(native, ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        std::error_code typeError;
        if (name.empty() || name[0] == '.' || !HasXamlSuffix(name) ||
            !it->is_regular_file(typeError)) {
            continue;
        }
        names.push_back(name);
    }
    if (names.empty()) {
        return false;
    }
    // Names are sorted without case, with byte order breaking ties, so "a.xaml" and "A.xaml"
    // always come in the same order.
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        const std::string fa = Folded(a);
        const std::string fb = Folded(b);
        return fa != fb ? fa < fb : a < b;
    });

    CProfileParser parser(this);
    // When common.xaml exists, it is parsed here and again at its place in the sorted list. A
    // later file replaces earlier texts for the same key.
    parser.Parse(folder + L"common.xaml");
    for (const std::string& name : names) {
        parser.Parse(folder + platform::FromUtf8(name));
    }
    if (entries_.empty()) {
        return false;
    }
    culture_ = culture;
    return true;
}

bool CLanguageDictionary::LoadAtStartup(const std::wstring& culture,
                                        const std::function<void(const std::wstring&)>& report) {
    // The fallback runs only when the first load fails, and it clears whatever the first load
    // left.
    if (LoadCulture(culture) || LoadCulture(kFallbackCulture)) {
        return true;
    }
    if (report) {
        report(kMissingLanguageMessage);
    }
    return false;
}

bool CLanguageDictionary::LoadAtStartup(const std::wstring& culture) {
    return LoadAtStartup(culture, [](const std::wstring& message) {
        std::fprintf(stderr, "%s\n", platform::ToUtf8(message).c_str());
    });
}

std::wstring CLanguageDictionary::Lookup(const std::wstring& key) const {
    // A pending override wins over the file's text and is not consumed by this lookup.
    if (const auto o = oneShot_.find(key); o != oneShot_.end()) {
        return o->second;
    }
    const auto it = entries_.find(key);
    return it == entries_.end() ? std::wstring() : it->second;
}

std::wstring CLanguageDictionary::LookupByText(const std::wstring& text) const {
    // This is a linear scan in key order, so when several keys share a text the smallest key is
    // returned.
    for (const auto& [key, value] : entries_) {
        if (value == text) {
            return key;
        }
    }
    return {};
}

std::wstring CLanguageDictionary::TranslateMarkupValue(const std::wstring& value) const {
    // A value shorter than three characters compares unequal and comes back unchanged.
    if (value.compare(0, 3, L"ml_") != 0) {
        return value;
    }
    std::wstring text = Lookup(value);
    return text.empty() ? value : text;
}

bool CLanguageDictionary::IsOneShotKey(std::wstring_view key) {
    return key == L"ml_Message_Btn_1" || key == L"ml_Message_Btn_2";
}

void CLanguageDictionary::SetEntry(const std::wstring& key, const std::wstring& text) {
    if (IsOneShotKey(key)) {
        // An empty text cancels a pending override rather than storing one.
        if (text.empty()) {
            oneShot_.erase(key);
        } else {
            oneShot_[key] = text;
        }
        return;
    }
    entries_[key] = text;
}

std::wstring CLanguageDictionary::TakeOneShot(const std::wstring& key) {
    const auto it = oneShot_.find(key);
    if (it == oneShot_.end()) {
        return {};
    }
    std::wstring text = std::move(it->second);
    oneShot_.erase(it);
    return text;
}

std::wstring CLanguageDictionary::CurrentCulture(const std::wstring& multiLanguageSetting) {
    return multiLanguageSetting.empty() ? std::wstring(kFallbackCulture) : multiLanguageSetting;
}

std::wstring CLanguageDictionary::CultureForLocale(std::string_view locale) {
    // language[_territory][.codeset][@modifier], or a tag such as zh-Hans.
    const std::size_t cut = locale.find_first_of(".@");
    const std::string name = Folded(locale.substr(0, cut));
    // "zh_TW.UTF-8" folds to "zh_tw" with region "tw" and gives zh-TW. "zh-Hans-SG" has region
    // "hans-sg" and gives zh-CN. Bare "zh" has no region and gives zh-TW. "en_US.UTF-8" and "C"
    // give en-US.
    if (name != "zh" && name.rfind("zh_", 0) != 0 && name.rfind("zh-", 0) != 0) {
        return kFallbackCulture;
    }
    const std::string region = name.size() > 3 ? name.substr(3) : std::string();
    // Only the mainland locale (and a simplified-script tag) is simplified;
    // every other Chinese region gets the traditional texts.
    if (region == "cn" || region.rfind("hans", 0) == 0) {
        return L"zh-CN";
    }
    return L"zh-TW";
}

std::wstring CLanguageDictionary::DefaultCulture() {
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        // The first non-empty variable decides even when it is not Chinese, e.g. LC_ALL=C with
        // LANG=zh_CN.UTF-8 gives en-US.
        if (value && *value) {
            return CultureForLocale(value);
        }
    }
    return kFallbackCulture;
}

IXmlObject* CLanguageDictionary::CreateObject(const std::wstring&) {
    return new CProfileObject();
}

void CLanguageDictionary::OnParsed(IXmlObject* root) {
    if (!root) {
        return;
    }
    std::wstring attributeName;
    std::wstring key;
    for (int i = 0; i < root->GetChildCount(); ++i) {
        const IXmlObject* child = root->GetChild(i);
        // Only sys:String children whose first attribute is x:Key count.
        if (!child || child->GetName() != L"sys:String" ||
            !child->GetAttribute(0, attributeName, key) || attributeName != L"x:Key") {
            continue;
        }
        const std::wstring text = child->GetText();
        if (key.empty() || text.empty()) {
            continue;
        }
        // The description is stored under the language name seen so far. It needs LanguageName
        // earlier in this file or a previous one; otherwise it goes under the empty key.
        if (key == L"LanguageDescription") {
            entries_[languageName_] = text;
            continue;
        }
        if (key == L"LanguageName") {
            languageName_ = text;
        }
        // File texts go straight into the entries and bypass SetEntry. Button keys read here
        // therefore set the lasting text, not a one-shot override.
        entries_[key] = text;
    }
    root->Release();
}

// Parse errors are ignored; a file that fails simply adds no entries.
void CLanguageDictionary::OnError(const std::wstring&) {}
