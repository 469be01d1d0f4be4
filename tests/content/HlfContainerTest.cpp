/*
 * Tests the sealed container format: a 16-byte header (two 0xFF bytes, version 1, a key index
 * below 20, then twelve zero bytes) followed by the plain bytes, padded with 1 to 16 bytes up to
 * whole 16-byte blocks and enciphered. Seal wraps EncipherContainer, and each round trip is
 * checked by deciphering back to the plain bytes. The file forms must produce the same format and
 * leave no temporary files behind. Failing calls must return the reason, clear the output vector,
 * and leave an existing output file untouched. Further tests cover the block cryptor's chaining,
 * concurrent first use, and ReadLyricBytes, which deciphers containers and passes any other bytes
 * through unchanged.
 */
#include "content/HlfContainer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <thread>

#include "content/CAESCryptor.h"
#include "content/LyricFile.h"
#include "support/ByteFiles.h"
#include "support/TempDir.h"

namespace {

using hlf::Status;
using testing_support::PatternBytes;
using testing_support::ReadBytes;
using testing_support::TempDir;
using testing_support::WriteBytes;

// -1 is passed when no key index is given; the layout test only requires the index written at byte
// 3 to be below 20.
std::vector<std::uint8_t> Seal(const std::vector<std::uint8_t>& plain, int key = -1) {
    std::vector<std::uint8_t> out;
    EXPECT_EQ(hlf::EncipherContainer(plain, out, key), Status::Ok);
    return out;
}

// Sizes around one and two 16-byte blocks and around 1 MiB, plus empty input.
const std::size_t kRoundTripSizes[] = {
    0, 1, 15, 16, 17, 31, 32, (1u << 20) - 1, 1u << 20, (1u << 20) + 17, 3u << 20};

TEST(HlfContainerTest, InMemoryRoundTripAndLayout) {
    for (std::size_t size : kRoundTripSizes) {
        SCOPED_TRACE(size);
        const auto plain = PatternBytes(size, static_cast<unsigned>(size) + 1);
        const auto sealed = Seal(plain);
        // Pad is 1 to 16 bytes, never 0: 0 plain bytes seal to 32, 16 to 48, 17 to 48, 31 to 48.
        ASSERT_EQ(sealed.size(), 16 + size + 16 - size % 16) << "one to sixteen pad bytes";
        EXPECT_EQ(sealed[0], 0xFF);
        EXPECT_EQ(sealed[1], 0xFF);
        EXPECT_EQ(sealed[2], 1);
        EXPECT_LT(sealed[3], 20);
        EXPECT_EQ(std::vector<std::uint8_t>(sealed.begin() + 4, sealed.begin() + 16),
                  std::vector<std::uint8_t>(12, 0));
        EXPECT_TRUE(hlf::IsContainer(sealed));
        // Below 16 plain bytes there is no whole plain block to compare.
        if (size >= 16) {
            EXPECT_NE(std::vector<std::uint8_t>(sealed.begin() + 16, sealed.begin() + 32),
                      std::vector<std::uint8_t>(plain.begin(), plain.begin() + 16))
                << "the body is enciphered";
        }
        std::vector<std::uint8_t> back;
        ASSERT_EQ(hlf::DecipherContainer(sealed, back), Status::Ok);
        EXPECT_EQ(back, plain);
    }
}

TEST(HlfContainerTest, EveryKeyIndexRoundTripsAndKeysDiffer) {
    const auto plain = PatternBytes(40);
    std::vector<std::vector<std::uint8_t>> bodies;
    for (int key = 0; key < hlf::kKeyCount; ++key) {
        const auto sealed = Seal(plain, key);
        EXPECT_EQ(sealed[3], key);
        std::vector<std::uint8_t> back;
        ASSERT_EQ(hlf::DecipherContainer(sealed, back), Status::Ok) << key;
        EXPECT_EQ(back, plain);
        bodies.emplace_back(sealed.begin() + 16, sealed.end());
    }
    // Every pair of key indexes must yield different bodies for the same plain bytes.
    for (std::size_t i = 0; i < bodies.size(); ++i)
        for (std::size_t j = i + 1; j < bodies.size(); ++j)
            EXPECT_NE(bodies[i], bodies[j]) << i << " " << j;
    std::vector<std::uint8_t> out;
    // Index 20 is refused with BadArgument.
    EXPECT_EQ(hlf::EncipherContainer(plain, out, 20), Status::BadArgument);
}

// A container sealed by an earlier build: the key table must never change,
// or every kept performance and enciphered lyric becomes unreadable.
TEST(HlfContainerTest, ReadsAContainerOfAnEarlierBuild) {
    const std::vector<std::uint8_t> sealed = {
#include "content/HlfGolden.inc"
    };
    std::vector<std::uint8_t> back;
    ASSERT_EQ(hlf::DecipherContainer(sealed, back), Status::Ok);
    EXPECT_EQ(std::string(back.begin(), back.end()), "[00:01.00]Hello container");
}

TEST(HlfContainerTest, DamagedContainersAreRejectedWithTheirReason) {
    const auto good = Seal(PatternBytes(20), 5);  // 16 + 32 bytes, pad 12
    // Rebuilds a container whose last plain block is `block`, so that the
    // padding itself can be damaged.
    auto withLastBlock = [&](std::vector<std::uint8_t> block) {
        std::vector<std::uint8_t> plain = PatternBytes(16);
        plain.insert(plain.end(), block.begin(), block.end());
        // Seal 32 plain bytes, then drop the whole pad block it added.
        auto sealed = Seal(plain, 5);
        // The 64 sealed bytes become 48, so the deciphered final block is `block`, which is then
        // read as the padding.
        sealed.resize(sealed.size() - 16);
        return sealed;
    };
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        Status expected;
    };
    std::vector<std::uint8_t> fffe = good;
    fffe[1] = 0xFE;
    std::vector<std::uint8_t> version2 = good;
    version2[2] = 2;
    std::vector<std::uint8_t> key20 = good;
    key20[3] = 20;
    std::vector<std::uint8_t> key255 = good;
    key255[3] = 255;
    // good is 48 bytes; dropping 5 leaves a 27-byte body, which is not whole blocks.
    std::vector<std::uint8_t> truncated(good.begin(), good.end() - 5);
    std::vector<std::uint8_t> headerOnly(good.begin(), good.begin() + 16);
    // The last three bytes are 3, 4, 3, so the pad length 3 is not repeated in every pad byte.
    std::vector<std::uint8_t> pad3Mixed(16, 3);
    pad3Mixed[14] = 4;
    // Pad values must lie in 1 to 16 and all be equal; 0 and 17 fall outside that range.
    const Case cases[] = {
        {"empty", {}, Status::TooShort},
        {"header only", headerOnly, Status::TooShort},
        {"FF FE", fffe, Status::NotContainer},
        {"version 2", version2, Status::BadVersion},
        {"key index 20", key20, Status::BadKeyIndex},
        {"key index 255", key255, Status::BadKeyIndex},
        {"truncated", truncated, Status::NotWholeBlocks},
        {"pad byte 0", withLastBlock(std::vector<std::uint8_t>(16, 0)), Status::BadPadding},
        {"pad byte 17", withLastBlock(std::vector<std::uint8_t>(16, 17)), Status::BadPadding},
        {"pad bytes differ", withLastBlock(pad3Mixed), Status::BadPadding},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // out starts non-empty so each failure is also seen to clear it.
        std::vector<std::uint8_t> out{1, 2, 3};
        EXPECT_EQ(hlf::DecipherContainer(c.bytes, out), c.expected) << hlf::StatusText(c.expected);
        EXPECT_TRUE(out.empty());
    }
}

TEST(HlfContainerTest, FileRoundTripMatchesInMemoryFormat) {
    TempDir dir;
    for (std::size_t size : kRoundTripSizes) {
        SCOPED_TRACE(size);
        const auto plain = PatternBytes(size, 7);
        const auto plainPath = dir.Path() / "plain.bin";
        const auto sealedPath = dir.Path() / "sealed.hlf";
        const auto backPath = dir.Path() / "back.bin";
        WriteBytes(plainPath, plain);
        ASSERT_EQ(hlf::EncipherFile(plainPath.string(), sealedPath.string()), Status::Ok);
        const auto sealed = ReadBytes(sealedPath);
        std::vector<std::uint8_t> inMemory;
        ASSERT_EQ(hlf::DecipherContainer(sealed, inMemory), Status::Ok);
        EXPECT_EQ(inMemory, plain);
        ASSERT_EQ(hlf::DecipherFile(sealedPath.string(), backPath.string()), Status::Ok);
        EXPECT_EQ(ReadBytes(backPath), plain);
    }
    // Only plain.bin, sealed.hlf and back.bin remain, so no temporary file was left.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 3)
        << "no temporary files left";
}

TEST(HlfContainerTest, FailedFileDecipherLeavesTheOldOutputAlone) {
    TempDir dir;
    const auto sealedPath = dir.Path() / "bad.hlf";
    const auto outPath = dir.Path() / "out.bin";
    auto sealed = Seal(PatternBytes(100));
    sealed.back() ^= 0x55;  // the last block no longer carries sound padding
    WriteBytes(sealedPath, sealed);
    WriteBytes(outPath, {9, 9, 9});
    // A failed decipher must not change the existing out.bin.
    EXPECT_EQ(hlf::DecipherFile(sealedPath.string(), outPath.string()), Status::BadPadding);
    EXPECT_EQ(ReadBytes(outPath), (std::vector<std::uint8_t>{9, 9, 9}));
    sealed.resize(sealed.size() - 3);
    WriteBytes(sealedPath, sealed);
    EXPECT_EQ(hlf::DecipherFile(sealedPath.string(), outPath.string()), Status::NotWholeBlocks);
    EXPECT_EQ(hlf::DecipherFile((dir.Path() / "missing").string(), outPath.string()),
              Status::ReadFailure);
    // Only bad.hlf and out.bin remain after the three failures.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 2);
}

// The first container operations of a process may be the nine sealing
// threads at once; each must see the complete key table.
TEST(HlfContainerTest, ConcurrentFirstUseAgrees) {
    const auto plain = PatternBytes(64);
    // Results from all nine threads must equal the first; their status values are not checked.
    std::vector<std::vector<std::uint8_t>> results(9);
    std::vector<std::thread> threads;
    for (auto& r : results)
        threads.emplace_back([&] { hlf::EncipherContainer(plain, r, 11); });
    for (auto& t : threads)
        t.join();
    for (const auto& r : results)
        EXPECT_EQ(r, results[0]);
}

TEST(HlfContainerTest, CryptorChainsOnlyWithANonZeroVector) {
    const std::uint8_t key[16] = {'0', '1', '2', '3', '4', '5', '6', '7',
                                  '8', '9', 'A', 'B', 'C', 'D', 'E', 'F'};
    std::uint8_t twoBlocks[32] = {};  // two equal plain blocks
    std::uint8_t ecb[32], cbc[32];
    CAESCryptor c;
    // A null vector makes the cryptor encipher each block alone, so two zero blocks come out
    // equal; passing the key as vector turns chaining on.
    ASSERT_TRUE(c.SetKey(key, 16, nullptr));
    EXPECT_FALSE(c.IsChaining());
    ASSERT_TRUE(c.Encipher(twoBlocks, ecb, 32));
    EXPECT_EQ(0, std::memcmp(ecb, ecb + 16, 16)) << "no chaining: equal blocks stay equal";
    ASSERT_TRUE(c.SetKey(key, 16, key));
    EXPECT_TRUE(c.IsChaining());
    ASSERT_TRUE(c.Encipher(twoBlocks, cbc, 32));
    EXPECT_NE(0, std::memcmp(cbc, cbc + 16, 16));
    std::uint8_t back[32];
    ASSERT_TRUE(c.Decipher(cbc, back, 32));
    EXPECT_EQ(0, std::memcmp(back, twoBlocks, 32));
    // 31 bytes are not whole blocks, and a 15-byte key is refused.
    EXPECT_FALSE(c.Encipher(twoBlocks, cbc, 31)) << "whole blocks only";
    EXPECT_FALSE(c.SetKey(key, 15, key));
}

TEST(HlfContainerTest, LyricBytesComeDecipheredOrAsTheyAre) {
    TempDir dir;
    const std::string text = "[00:01.00]Hello";
    const std::vector<std::uint8_t> plain(text.begin(), text.end());
    WriteBytes(dir.Path() / "plain.lrc", plain);
    WriteBytes(dir.Path() / "sealed.lrc", Seal(plain));
    auto version2 = Seal(plain);
    // Version 2 fails the container check, so ReadLyricBytes returns those bytes unchanged.
    version2[2] = 2;  // not a container: taken as it is
    WriteBytes(dir.Path() / "v2.lrc", version2);
    auto badPad = Seal(plain);
    badPad.back() ^= 1;
    WriteBytes(dir.Path() / "badpad.lrc", badPad);

    std::vector<std::uint8_t> out;
    EXPECT_EQ(ReadLyricBytes(dir.Folder() + L"plain.lrc", out), Status::Ok);
    EXPECT_EQ(out, plain);
    EXPECT_EQ(ReadLyricBytes(dir.Folder() + L"sealed.lrc", out), Status::Ok);
    EXPECT_EQ(out, plain);
    EXPECT_EQ(ReadLyricBytes(dir.Folder() + L"v2.lrc", out), Status::Ok);
    EXPECT_EQ(out, version2);
    // A container with bad padding fails and leaves out empty; a missing file gives ReadFailure.
    EXPECT_EQ(ReadLyricBytes(dir.Folder() + L"badpad.lrc", out), Status::BadPadding);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(ReadLyricBytes(dir.Folder() + L"missing.lrc", out), Status::ReadFailure);
}

}  // namespace
