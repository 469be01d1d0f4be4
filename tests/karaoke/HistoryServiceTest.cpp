/*
 * Drives keeping, listing, replaying and deleting a performance through the process-wide karaoke
 * context and the seams the karaoke subsystem uses. The temp folder is both the folder the
 * performance is kept from and the one a replay unpacks into. The listed total score comes from
 * the feature track written there.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "karaoke/HistoryService.h"
#include "karaoke/context/KaraokeContext.h"
#include "platform/text/Utf.h"
#include "support/ByteFiles.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

// A live performance kept at its end, listed, replayed through the replay
// step and deleted, as the karaoke subsystem drives it.
TEST(HistoryServiceTest, KeepListReplayDelete) {
    testing_support::TempDir dir;
    const std::wstring temp = dir.Folder() + L"KTV_Temp/";
    const std::wstring root = dir.Folder() + L"KTV/";
    fs::create_directories(dir.Path() / "KTV_Temp");
    testing_support::WriteText(dir.Path() / "song.lrc", "[00:01.00]Song:Moon");
    const auto mixed = testing_support::PatternBytes(10000);
    testing_support::WriteBytes(dir.Path() / "KTV_Temp" / "Mixed.wav", mixed);
    testing_support::WriteText(dir.Path() / "KTV_Temp" / "VocalFeatureTrack.txt",
                               "Total Score\t88.5\r\n");

    CKaraokeContext* context = GetKaraokeContext();
    ASSERT_NE(context, nullptr);
    context->SetTempFolder(temp);
    context->SetHistoryRoot(root);
    context->SetRecordFolder(temp);
    context->SetLyricPath(dir.Folder() + L"song.lrc");
    context->SetMusicTitle(L"Moon");
    context->SetSongId(L"S7");
    DeleteHistorySealer();  // a sealer of an earlier test knows other folders

    KaraokeSystemSeams seams;
    AddHistorySeams(seams);
    // KeepPerformance names the record folder and points the context's record folder at it.
    // finishHistoryWork runs before the listing, so the listing finds the kept record.
    const std::wstring record = KeepPerformance(*context);
    ASSERT_EQ(record, root + L"0000000001/");
    EXPECT_EQ(context->GetRecordFolder(), record);
    seams.finishHistoryWork();

    const auto list = GetHistoryList();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(std::wstring(list[0].musicTitle), L"Moon");
    EXPECT_EQ(std::wstring(list[0].songId), L"S7");
    EXPECT_FLOAT_EQ(list[0].totalScore, 88.5f);

    // Unsealing record 1 unpacks into the temp folder and returns it, with Mixed.wav back byte for
    // byte. An id with no record returns an empty string.
    const std::wstring unpacked = seams.unsealRecord(1, record);
    EXPECT_EQ(unpacked, temp);
    EXPECT_EQ(testing_support::ReadBytes(dir.Path() / "KTV_Temp" / "Mixed.wav"), mixed);
    EXPECT_EQ(seams.unsealRecord(5, root + L"0000000005/"), L"") << "nothing to replay";

    EXPECT_TRUE(DeleteRecord(1));
    EXPECT_TRUE(GetHistoryList().empty());
    // The sealer goes through its seam before the context is deleted, so neither is left behind
    // for a later test.
    seams.deleteHistorySealer();
    DeleteKaraokeContext();
}

}  // namespace
