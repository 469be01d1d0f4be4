#include "content/CAESCryptor.h"

#include <cstring>

using platform::BlockCipher;

CAESCryptor::CAESCryptor() = default;

// The key bytes are cleared through a volatile pointer, so the compiler keeps these stores even
// though the object is about to go away.
CAESCryptor::~CAESCryptor() {
    // The key is the only secret the object holds.
    volatile std::uint8_t* p = key_;
    for (std::size_t i = 0; i < sizeof key_; ++i)
        p[i] = 0;
}

bool CAESCryptor::SetKey(const std::uint8_t* key, std::size_t keyLength, const std::uint8_t* iv) {
    // Every flag is cleared before the arguments are checked, so a rejected call leaves the object
    // uninitialised. After any call, both directions start again from the new key and chain on
    // their next use.
    initialized_ = false;
    encipherReady_ = decipherReady_ = false;
    if (key == nullptr || (keyLength != 16 && keyLength != 24 && keyLength != 32))
        return false;
    std::memcpy(key_, key, keyLength);
    keyLength_ = keyLength;
    // chain_ holds the IV when chaining and zeros otherwise, and Run passes it to Init either way.
    // An IV whose first byte is zero gives ECB even though it was supplied.
    chaining_ = iv != nullptr && iv[0] != 0;
    if (chaining_) {
        std::memcpy(chain_, iv, kBlockSize);
    } else {
        std::memset(chain_, 0, kBlockSize);
    }
    initialized_ = true;
    return true;
}

bool CAESCryptor::Run(BlockCipher& cipher, bool& ready, BlockCipher::Direction direction,
                      const std::uint8_t* in, std::uint8_t* out, std::size_t length) {
    // A zero length with null pointers passes this check: the cipher is still set up if needed,
    // and the call returns true without touching any data.
    if (!initialized_ || length % kBlockSize != 0 ||
        (length > 0 && (in == nullptr || out == nullptr))) {
        return false;
    }
    // Each direction's cipher is set up only on its first call after SetKey. Later calls go
    // straight to Update, so the CBC chain carries on across calls instead of restarting at
    // chain_.
    if (!ready) {
        ready = cipher.Init(direction, chaining_ ? BlockCipher::Mode::Cbc : BlockCipher::Mode::Ecb,
                            {key_, keyLength_}, {chain_, kBlockSize});
        if (!ready)
            return false;
    }
    if (length == 0)
        return true;
    // Update writes exactly length bytes to out, the same count it reads, because no padding is
    // added.
    return cipher.Update({in, length}, {out, length});
}

// Encipher and Decipher each use their own cipher object and ready flag, so calls in one direction
// never move the other direction's chain.
bool CAESCryptor::Encipher(const std::uint8_t* in, std::uint8_t* out, std::size_t length) {
    return Run(encipher_, encipherReady_, BlockCipher::Direction::Encrypt, in, out, length);
}

bool CAESCryptor::Decipher(const std::uint8_t* in, std::uint8_t* out, std::size_t length) {
    return Run(decipher_, decipherReady_, BlockCipher::Direction::Decrypt, in, out, length);
}
