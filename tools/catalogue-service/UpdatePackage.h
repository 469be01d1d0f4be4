#pragma once
// The update package the demo service offers: a zip archive (members
// stored, Unix modes kept) holding the setup program as
// "Norvane_Karaoke_Setup.exe" and a program folder as "Vokari/", whose
// file VERSION says the offered version.
#include <cstdint>
#include <string>
#include <vector>

namespace demo {

// What of a built program folder goes into the package: the programs,
// their libraries and assets, not the build's tools.
extern const std::vector<std::string> kProgramFolderItems;

struct ZipEntry {
    std::string name;
    std::string data;
    std::uint32_t mode = 0100644;
};

// A stored zip of the entries; empty when it would need zip64.
std::string StoredZip(const std::vector<ZipEntry>& entries);

// The package made from `programFolder` (ending with '/'), whose
// "vokari-setup" becomes the setup program. Empty with `error` set when the
// folder lacks the program or the setup program.
std::string BuildUpdatePackage(const std::string& programFolder, const std::string& version,
                               std::string& error);

}  // namespace demo
