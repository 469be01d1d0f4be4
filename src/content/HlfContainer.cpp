/*
 * Seals plain bytes into the ".hlf" container and opens it again, either between memory buffers or
 * streamed from file to file. Every operation takes its key row from a process-wide table that
 * KeyTable fills once from the fragment list. It then gives that row to a CAESCryptor through
 * InitCryptor. Sealing writes the header with WriteHeader and adds padding with Pad before
 * enciphering. Opening checks the header with CheckHeader, deciphers, and checks the padding with
 * PadLength. File output goes through TempOutput, so any return before Commit deletes the partial
 * output.
 */
#include "content/HlfContainer.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <random>

#include "content/CAESCryptor.h"

namespace hlf {

namespace {

using Key = std::array<std::uint8_t, 17>;  // 16 hexadecimal characters and a zero

// One piece of a key row. key selects the row in g_keys, offset is the character position where
// text starts, and the characters of text are copied there.
struct Fragment {
    std::uint8_t key;
    std::uint8_t offset;
    const char* text;
};

// The keys are never spelled out whole in the binary: they are put together
// from these pieces on first use.
constexpr Fragment kFragments[] = {
    {4, 2, "2898"},   {7, 0, "0A80"},   {2, 4, "C"},     {5, 1, "A0"},    {0, 10, "6F6A"},
    {17, 4, "12B9"},  {13, 2, "ED97"},  {13, 6, "AE97"}, {6, 15, "1"},    {16, 13, "0"},
    {12, 13, "94"},   {14, 12, "85C8"}, {19, 2, "E"},    {15, 5, "5F"},   {11, 9, "23"},
    {8, 9, "78B5"},   {16, 10, "C"},    {14, 0, "E1"},   {3, 8, "9"},     {4, 0, "2"},
    {0, 2, "39"},     {6, 6, "CBF3"},   {10, 15, "B"},   {10, 13, "46"},  {4, 1, "5"},
    {18, 0, "98"},    {1, 5, "B91B"},   {13, 14, "5"},   {1, 11, "54"},   {15, 8, "1"},
    {19, 11, "8A"},   {1, 10, "9"},     {3, 0, "829B"},  {14, 4, "251B"}, {18, 3, "A"},
    {5, 4, "87"},     {17, 13, "5E"},   {10, 6, "B"},    {17, 12, "7"},   {2, 15, "A"},
    {7, 9, "770B"},   {15, 0, "9D36"},  {16, 5, "D2FB"}, {9, 14, "C7"},   {16, 9, "4"},
    {10, 7, "28"},    {6, 1, "C"},      {12, 5, "4D"},   {5, 3, "7"},     {6, 10, "6"},
    {11, 8, "A"},     {3, 11, "D6"},    {15, 15, "E"},   {12, 3, "73"},   {12, 15, "B"},
    {12, 9, "3476"},  {13, 0, "F3"},    {0, 1, "4"},     {16, 0, "1"},    {9, 0, "DFF3"},
    {13, 10, "6937"}, {15, 7, "0"},     {17, 8, "404C"}, {5, 0, "6"},     {14, 8, "CD8B"},
    {0, 8, "6"},      {4, 12, "7DC6"},  {11, 2, "20"},   {2, 13, "7F"},   {0, 9, "D"},
    {19, 3, "35"},    {1, 1, "4298"},   {18, 4, "AE21"}, {19, 9, "86"},   {1, 9, "8"},
    {8, 15, "4"},     {18, 13, "3B"},   {7, 13, "4A"},   {11, 13, "1E"},  {15, 11, "0AC5"},
    {3, 9, "CA"},     {18, 8, "14F2"},  {0, 0, "F"},     {1, 13, "65"},   {14, 2, "5"},
    {8, 0, "4DF9"},   {9, 4, "A443"},   {3, 13, "E4"},   {12, 7, "5A"},   {10, 9, "BC10"},
    {16, 11, "9B"},   {4, 8, "8710"},   {8, 4, "0079"},  {18, 12, "C"},   {18, 2, "7"},
    {5, 14, "92"},    {10, 0, "A962"},  {19, 5, "5128"}, {11, 4, "05"},   {10, 4, "7F"},
    {11, 6, "F4"},    {5, 6, "2BE8"},   {3, 4, "607E"},  {7, 8, "E"},     {6, 11, "7163"},
    {6, 2, "9C24"},   {2, 2, "BD"},     {19, 13, "5"},   {8, 8, "F"},     {12, 2, "E"},
    {2, 0, "FF"},     {15, 4, "4"},     {11, 15, "8"},   {9, 10, "41EC"}, {16, 14, "AD"},
    {1, 0, "B"},      {0, 14, "4"},     {2, 9, "29F7"},  {1, 15, "9"},    {11, 0, "8A"},
    {18, 15, "4"},    {19, 0, "A5"},    {13, 15, "8"},   {2, 5, "F6CA"},  {17, 15, "A"},
    {7, 15, "3"},     {5, 10, "BDB9"},  {12, 0, "C0"},   {16, 1, "4150"}, {8, 13, "94"},
    {7, 4, "157F"},   {4, 6, "E7"},     {19, 14, "F6"},  {15, 9, "62"},   {0, 4, "9CD4"},
    {17, 0, "440C"},  {11, 11, "4C"},   {14, 3, "0"},    {9, 8, "92"},    {0, 15, "F"},
    {3, 15, "D"},     {6, 0, "1"},
};

// Zero-initialised rows of 16 characters plus a terminator, written only inside KeyTable's
// call_once. Read them through KeyTable, never directly, so the fill is guaranteed to have
// finished.
std::array<Key, kKeyCount> g_keys{};
std::once_flag g_keysFilled;

// Every container operation calls this first. call_once makes the nine
// sealing threads of a first performance wait for one complete fill rather
// than see a half-written key.
const std::array<Key, kKeyCount>& KeyTable() {
    // strlen leaves out the terminator, so each memcpy writes only the piece's own characters and
    // no zero byte lands on a neighbouring piece. Fragments are applied in list order.
    std::call_once(g_keysFilled, [] {
        for (const Fragment& f : kFragments) {
            const std::size_t n = std::strlen(f.text);
            std::memcpy(g_keys[f.key].data() + f.offset, f.text, n);
        }
        // Sets byte 16 of every row to zero so that each row ends as a terminated string of 16
        // characters.
        for (Key& k : g_keys)
            k[16] = 0;
    });
    return g_keys;
}

// keyIndex must already be in 0..kKeyCount-1. The sealers enforce this with BadArgument and the
// openers through CheckHeader's BadKeyIndex. The 16 character bytes themselves are passed as the
// key, and the same pointer is passed again as the third argument.
bool InitCryptor(CAESCryptor& cryptor, int keyIndex) {
    const Key& key = KeyTable()[static_cast<std::size_t>(keyIndex)];
    return cryptor.SetKey(key.data(), 16, key.data());
}

// out must hold kHeaderSize bytes. The memset leaves bytes 4 to 15 zero, and only the marker,
// version and key index are set after it.
void WriteHeader(std::uint8_t* out, int keyIndex) {
    std::memset(out, 0, kHeaderSize);
    out[0] = 0xFF;
    out[1] = 0xFF;
    out[2] = kVersion;
    out[3] = static_cast<std::uint8_t>(keyIndex);
}

// The length test comes first so that reading bytes 0 to 3 stays in range, and the checks' order
// decides which Status is reported. Using <= makes a header-only input TooShort: even an empty
// plain input yields one cipher block. For example, 16 bytes give TooShort, while 32 bytes
// starting FF FF 01 05 give Ok.
Status CheckHeader(std::span<const std::uint8_t> bytes) {
    if (bytes.size() <= kHeaderSize)
        return Status::TooShort;
    if (bytes[0] != 0xFF || bytes[1] != 0xFF)
        return Status::NotContainer;
    if (bytes[2] != kVersion)
        return Status::BadVersion;
    if (bytes[3] >= kKeyCount)
        return Status::BadKeyIndex;
    return Status::Ok;
}

// Pad length of the last plain block, or 0 when the padding is not sound.
std::size_t PadLength(const std::uint8_t* lastBlock) {
    // A valid pad is always 1 to 16, so returning 0 can only mean failure. For example, a block
    // ending 03 03 03 gives 3, one ending 02 03 gives 0 (its last 3 bytes are not all 03), and a
    // last byte of 00 or 11 gives 0.
    const std::uint8_t pad = lastBlock[CAESCryptor::kBlockSize - 1];
    if (pad < 1 || pad > CAESCryptor::kBlockSize)
        return 0;
    for (std::size_t i = CAESCryptor::kBlockSize - pad; i < CAESCryptor::kBlockSize; ++i) {
        if (lastBlock[i] != pad)
            return 0;
    }
    return pad;
}

// Fills the tail of a buffer of `used` bytes up to the next block edge
// (a whole block when already on one); returns the padded length.
std::size_t Pad(std::uint8_t* data, std::size_t used) {
    // The caller must leave up to one block of room past used. For example, used 20 gives pad 12
    // and returns 32, while used 32 gives pad 16 and returns 48.
    const std::size_t pad = CAESCryptor::kBlockSize - used % CAESCryptor::kBlockSize;
    std::memset(data + used, static_cast<int>(pad), pad);
    return used + pad;
}

struct FileCloser {
    void operator()(std::FILE* f) const {
        if (f != nullptr)
            std::fclose(f);
    }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// A failed fopen gives an empty File, which callers test with !. FileCloser skips the null
// pointer.
File OpenFile(const std::string& path, const char* mode) {
    return File(std::fopen(path.c_str(), mode));
}

// Reads up to size bytes, fewer only at the end of the file; -1 on error.
long long ReadFull(std::FILE* f, std::uint8_t* data, std::size_t size) {
    // fread keeps reading until size bytes, end of file or an error. A short count without ferror
    // therefore means end of file and is returned as a count, not as an error.
    const std::size_t n = std::fread(data, 1, size, f);
    if (n < size && std::ferror(f))
        return -1;
    return static_cast<long long>(n);
}

// A file written under a temporary name beside its final one. Commit
// closes it and renames it into place; otherwise the destructor removes it.
class TempOutput {
  public:
    // The shared atomic counter gives each instance in the process its own suffix, for example
    // "x.hlf.part0" then "x.hlf.part1", so concurrent writers of one final path use different
    // temporary files. Mode "wbx" creates the file only if it does not already exist.
    explicit TempOutput(const std::string& finalPath) : finalPath_(finalPath) {
        static std::atomic<unsigned> counter{0};
        tempPath_ = finalPath + ".part" + std::to_string(counter++);
        file_ = OpenFile(tempPath_, "wbx");
        // Only one retry is made after removing the old file. If that also fails, file_ stays
        // empty and Ok() reports false.
        if (!file_) {
            // A leftover of a crashed run under the same name.
            std::remove(tempPath_.c_str());
            file_ = OpenFile(tempPath_, "wbx");
        }
    }
    // Closing comes before remove, so the file is removed only after it has been closed. When
    // Commit failed, file_ is already released and the reset does nothing.
    ~TempOutput() {
        if (!committed_) {
            file_.reset();
            std::remove(tempPath_.c_str());
        }
    }
    bool Ok() const { return file_ != nullptr; }
    bool Write(const std::uint8_t* data, std::size_t size) {
        // A zero size returns true without touching the stream.
        return size == 0 || std::fwrite(data, 1, size, file_.get()) == size;
    }
    // release() comes before fclose so the deleter cannot close the stream a second time. If
    // fclose or rename fails, committed_ stays false and the destructor removes the temporary
    // file. The shown callers reach Commit only after Ok() held.
    bool Commit() {
        std::FILE* f = file_.release();
        if (std::fclose(f) != 0)
            return false;
        if (std::rename(tempPath_.c_str(), finalPath_.c_str()) != 0)
            return false;
        committed_ = true;
        return true;
    }

  private:
    std::string finalPath_;
    std::string tempPath_;
    File file_;
    bool committed_ = false;
};

// One MiB. Because it is a multiple of 16, every full slice is whole blocks, so only the final,
// shorter read needs padding.
constexpr std::size_t kSlice = std::size_t{1} << 20;  // a multiple of the block size

}  // namespace

// The return after the switch covers Status values outside the listed enumerators.
const char* StatusText(Status status) {
    switch (status) {
        case Status::Ok:
            return "ok";
        case Status::TooShort:
            return "file too short for a container";
        case Status::NotContainer:
            return "not a container (no FF FF header)";
        case Status::BadVersion:
            return "unsupported container version";
        case Status::BadKeyIndex:
            return "container key index out of range";
        case Status::NotWholeBlocks:
            return "container data is not a whole number of blocks";
        case Status::BadPadding:
            return "container padding is damaged";
        case Status::BadArgument:
            return "key index out of range";
        case Status::CipherFailure:
            return "cipher failure";
        case Status::ReadFailure:
            return "cannot read the input file";
        case Status::WriteFailure:
            return "cannot write the output file";
    }
    return "unknown container status";
}

// Lighter than CheckHeader: the key index is not tested. An input with a bad index is therefore
// still taken as a container, and DecipherContainer later reports BadKeyIndex.
bool IsContainer(std::span<const std::uint8_t> bytes) {
    return bytes.size() > kHeaderSize && bytes[0] == 0xFF && bytes[1] == 0xFF &&
           bytes[2] == kVersion;
}

// Each thread has its own generator, seeded once from random_device, so no state is shared between
// threads. The modulo keeps the result in 0..19.
int RandomKeyIndex() {
    thread_local std::minstd_rand generator{std::random_device{}()};
    return static_cast<int>(generator() % kKeyCount);
}

Status EncipherContainer(std::span<const std::uint8_t> plain, std::vector<std::uint8_t>& out,
                         int keyIndex) {
    // Clearing first keeps the rule that out is empty after any failure, including the early
    // argument returns.
    out.clear();
    if (keyIndex == -1)
        keyIndex = RandomKeyIndex();
    if (keyIndex < 0 || keyIndex >= kKeyCount)
        return Status::BadArgument;
    CAESCryptor cryptor;
    if (!InitCryptor(cryptor, keyIndex))
        return Status::CipherFailure;
    // Allocates for the largest possible padding, one full block, then shrinks to the padded
    // length. For example, 5 plain bytes reserve 37, Pad returns 16, and out ends at 32.
    out.resize(kHeaderSize + plain.size() + CAESCryptor::kBlockSize);
    WriteHeader(out.data(), keyIndex);
    std::uint8_t* body = out.data() + kHeaderSize;
    // Skipped for empty input, where plain.data() may be null.
    if (!plain.empty())
        std::memcpy(body, plain.data(), plain.size());
    const std::size_t padded = Pad(body, plain.size());
    out.resize(kHeaderSize + padded);
    // Enciphers in place over the padded body, leaving the header in clear.
    if (!cryptor.Encipher(body, body, padded)) {
        out.clear();
        return Status::CipherFailure;
    }
    return Status::Ok;
}

Status DecipherContainer(std::span<const std::uint8_t> container, std::vector<std::uint8_t>& out) {
    out.clear();
    if (Status s = CheckHeader(container); s != Status::Ok)
        return s;
    // CheckHeader has already made the size larger than 16. Together with the whole-block test,
    // cipherLength is then at least 16, so the last-block pointer used below stays in range.
    const std::size_t cipherLength = container.size() - kHeaderSize;
    if (cipherLength % CAESCryptor::kBlockSize != 0)
        return Status::NotWholeBlocks;
    CAESCryptor cryptor;
    // container[3] is known to be below kKeyCount from CheckHeader.
    if (!InitCryptor(cryptor, container[3]))
        return Status::CipherFailure;
    out.resize(cipherLength);
    if (!cryptor.Decipher(container.data() + kHeaderSize, out.data(), cipherLength)) {
        out.clear();
        return Status::CipherFailure;
    }
    const std::size_t pad = PadLength(out.data() + cipherLength - CAESCryptor::kBlockSize);
    if (pad == 0) {
        out.clear();
        return Status::BadPadding;
    }
    // Drops the padding. For example, 48 deciphered bytes ending in sixteen 0x10 bytes leave 32.
    out.resize(cipherLength - pad);
    return Status::Ok;
}

Status EncipherFile(const std::string& plainPath, const std::string& containerPath, int keyIndex) {
    if (keyIndex == -1)
        keyIndex = RandomKeyIndex();
    if (keyIndex < 0 || keyIndex >= kKeyCount)
        return Status::BadArgument;
    File in = OpenFile(plainPath, "rb");
    if (!in)
        return Status::ReadFailure;
    CAESCryptor cryptor;
    if (!InitCryptor(cryptor, keyIndex))
        return Status::CipherFailure;
    // Created only after the input and cipher are ready. Every return after this point destroys
    // out without Commit, which deletes the partial container.
    TempOutput out(containerPath);
    if (!out.Ok())
        return Status::WriteFailure;
    std::uint8_t header[kHeaderSize];
    WriteHeader(header, keyIndex);
    if (!out.Write(header, kHeaderSize))
        return Status::WriteFailure;

    // The extra block gives room for Pad to append up to 16 bytes after a short final slice.
    std::vector<std::uint8_t> buffer(kSlice + CAESCryptor::kBlockSize);
    for (;;) {
        const long long n = ReadFull(in.get(), buffer.data(), kSlice);
        if (n < 0)
            return Status::ReadFailure;
        std::size_t length = static_cast<std::size_t>(n);
        // A read shorter than kSlice is the last one. An input whose length is an exact multiple
        // of kSlice needs one more read of 0 bytes, which becomes a block of sixteen 0x10 bytes.
        // For example, 2 MiB is read as 1 MiB, 1 MiB, then 0.
        const bool last = length < kSlice;
        if (last)
            length = Pad(buffer.data(), length);
        if (!cryptor.Encipher(buffer.data(), buffer.data(), length))
            return Status::CipherFailure;
        if (!out.Write(buffer.data(), length))
            return Status::WriteFailure;
        if (last)
            break;
    }
    return out.Commit() ? Status::Ok : Status::WriteFailure;
}

Status DecipherFile(const std::string& containerPath, const std::string& plainPath) {
    File in = OpenFile(containerPath, "rb");
    if (!in)
        return Status::ReadFailure;
    // Reads one byte past the header so CheckHeader's longer-than-header test can see whether any
    // cipher data follows. Zero-filling covers short files.
    std::uint8_t header[kHeaderSize + 1] = {};
    const long long got = ReadFull(in.get(), header, kHeaderSize + 1);
    if (got < 0)
        return Status::ReadFailure;
    if (Status s = CheckHeader({header, static_cast<std::size_t>(got)}); s != Status::Ok)
        return s;
    // The length comes from seeking to the end and calling ftell, then the stream returns to the
    // first cipher byte.
    if (std::fseek(in.get(), 0, SEEK_END) != 0)
        return Status::ReadFailure;
    const long size = std::ftell(in.get());
    if (size < 0 || std::fseek(in.get(), kHeaderSize, SEEK_SET) != 0)
        return Status::ReadFailure;
    // CheckHeader saw more than 16 bytes, so this subtraction cannot wrap for a file that has not
    // shrunk.
    std::size_t remaining = static_cast<std::size_t>(size) - kHeaderSize;
    if (remaining % CAESCryptor::kBlockSize != 0)
        return Status::NotWholeBlocks;

    CAESCryptor cryptor;
    if (!InitCryptor(cryptor, header[3]))
        return Status::CipherFailure;
    TempOutput out(plainPath);
    if (!out.Ok())
        return Status::WriteFailure;
    std::vector<std::uint8_t> buffer(kSlice);
    while (remaining > 0) {
        const std::size_t want = std::min(kSlice, remaining);
        const long long n = ReadFull(in.get(), buffer.data(), want);
        if (n < 0)
            return Status::ReadFailure;
        // remaining was measured beforehand, so fewer bytes than expected means the file shrank
        // while it was being read.
        if (static_cast<std::size_t>(n) != want)
            return Status::TooShort;  // shrank while read
        if (!cryptor.Decipher(buffer.data(), buffer.data(), want))
            return Status::CipherFailure;
        remaining -= want;
        std::size_t keep = want;
        // Padding is checked only on the final slice. Since both kSlice and remaining are
        // multiples of 16, that slice holds at least one block. For example, 2 MiB plus 32 cipher
        // bytes are read as 1 MiB, 1 MiB and 32, and the pad is taken from the 32.
        if (remaining == 0) {
            const std::size_t pad = PadLength(buffer.data() + want - CAESCryptor::kBlockSize);
            if (pad == 0)
                return Status::BadPadding;
            keep -= pad;
        }
        if (!out.Write(buffer.data(), keep))
            return Status::WriteFailure;
    }
    return out.Commit() ? Status::Ok : Status::WriteFailure;
}

}  // namespace hlf
