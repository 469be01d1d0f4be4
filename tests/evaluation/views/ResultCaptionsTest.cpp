/*
 * Writes two language files into a temporary program folder and checks how captions load: a
 * [STRING] section of KEY=value lines, read with CRLF or LF line ends and a leading ; line, split
 * at the first '='. An unknown language code falls back to the Cht file, and a folder without
 * language files gives empty captions.
 */
#include "evaluation/views/ResultCaptions.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/TempDir.h"

namespace {

using evaluation::views::ResultCaptions;

TEST(ResultCaptions, ReadTheLanguageFileAndFallBackToTraditionalChinese) {
    const testing_support::TempDir dir;
    std::filesystem::create_directories(dir.Path() / "lang");
    std::ofstream(dir.Path() / "lang" / "OndwickEnu.dll")
        << "; captions\r\n[STRING]\r\nIDS_STATIC_LOADING=Loading\xE2\x80\xA6\r\n"
           "IDS_STATIC_TOTALSCORE=Score=total\r\n";
    std::ofstream(dir.Path() / "lang" / "OndwickCht.dll")
        << "[STRING]\nIDS_STATIC_LOADING=\xE8\xBC\x89\xE5\x85\xA5\n";

    const ResultCaptions english = ResultCaptions::Load(dir.Folder(), L"Enu");
    EXPECT_EQ(english.loading, L"Loading\u2026");
    EXPECT_EQ(english.totalScore, L"Score=total") << "split at the first '=' only";
    EXPECT_EQ(english.analysis, L"") << "a missing key stays empty";

    // No file for the code: the Traditional Chinese one.
    EXPECT_EQ(ResultCaptions::Load(dir.Folder(), L"Chs").loading, L"\u8F09\u5165");
    // No file at all: every text empty, nothing fails.
    EXPECT_EQ(ResultCaptions::Load(dir.Folder() + L"none/", L"Enu").loading, L"");
}

}  // namespace
