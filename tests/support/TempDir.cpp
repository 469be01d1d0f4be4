/*
 * Makes a private folder with mkdtemp under the system temp path and removes it, contents and all,
 * on destruction; Folder and WFile give its paths as wide strings.
 */
#include "support/TempDir.h"

#include <cstdlib>
#include <stdexcept>

#include "platform/text/Utf.h"

namespace testing_support {

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vokari-test-XXXXXX").string();
    // mkdtemp overwrites the XXXXXX in pattern's own buffer, so pattern then holds the created
    // path.
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot make a temporary folder from " + pattern);
    }
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ec;
    // Errors go to ec, so the destructor never throws; owner rights are added to the top folder so
    // its entries can be removed.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path_, ec);
}

std::wstring TempDir::Folder() const {
    return platform::FromUtf8(path_.string()) + L"/";
}

std::wstring TempDir::WFile(const std::string& name) const {
    return platform::FromUtf8(File(name));
}

}  // namespace testing_support
