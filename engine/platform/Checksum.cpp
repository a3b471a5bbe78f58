/*
 * Computes digests with OpenSSL's one-shot EVP call and compares them as lower-case hex text,
 * which is why the expected text is folded to lower case first.
 */
#include "engine/platform/Checksum.h"

#include <cctype>
#include <openssl/evp.h>

namespace engine {

std::string Sha256Hex(std::span<const uint8_t> bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr);
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < length; ++i) {
        // High nibble first: the byte 0x3a gives 3 from the shift and 10 from the mask, so "3a".
        out += hex[digest[i] >> 4];
        out += hex[digest[i] & 15];
    }
    return out;
}

bool MatchesSha256(std::span<const uint8_t> bytes, std::string_view expectedHex) {
    if (expectedHex.size() != 64) return false;
    std::string want;
    for (char c : expectedHex) {
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
        want += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return Sha256Hex(bytes) == want;
}

} // namespace engine
