/*
 * Checks sha256 from message to lowercase hex text against fixed digests. Each message passes
 * through one helper that hashes and then converts, so a mismatch can stem from the hash or from
 * the hex step. A table covers lengths around the block edges and one long message, and a separate
 * test covers bytes outside plain text.
 */
#include "scan/common/sha256.h"

#include <gtest/gtest.h>

#include <string>

#include "scan/common/hex.h"

namespace velmora {
namespace {

std::string hexDigest(const std::string& data) {
    // The digest needs a name because toHex reads it through a pointer and must find it still
    // alive.
    const auto digest = sha256(data);
    return toHex(digest.data(), digest.size());
}

struct Vector {
    const char* name;
    // An owning string, since several messages are built at run time from a repeat count.
    std::string message;
    const char* digest;
};

// Published vectors plus messages around the padding boundaries: 55 bytes
// still fit the length in one block, 56 need a second one, 64 is a full
// block with padding alone in the next.
TEST(Sha256Test, MatchesKnownDigests) {
    // 119 and 120 repeat the padding edge one block later: 119 + 1 marker byte + 8 length bytes =
    // 128, exactly two blocks, while 120 spills into a third.
    const Vector cases[] = {
        {"empty", "",
         "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "abc",
         "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"448 bits",
         "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {"896 bits",
         "abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklm"
         "nopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu",
         "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
        {"55 bytes", std::string(55, 'a'),
         "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318"},
        {"56 bytes", std::string(56, 'a'),
         "b35439a4ac6f0948b6d6f9e3c6af0f5f590ce20f1bde7090ef7970686ec6738a"},
        {"63 bytes", std::string(63, 'a'),
         "7d3e74a05d7db15bce4ad9ec0658ea98e3f06eeecf16b4c6fff2da457ddc2f34"},
        {"64 bytes", std::string(64, 'a'),
         "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb"},
        {"65 bytes", std::string(65, 'a'),
         "635361c48bb9eab14198e76ea8ab7f1a41685d6ad62aa9146d301d4f17eb0ae0"},
        {"119 bytes", std::string(119, 'a'),
         "31eba51c313a5c08226adf18d4a359cfdfd8d2e816b13f4af952f7ea6584dcfb"},
        {"120 bytes", std::string(120, 'a'),
         "2f3d335432c70b580af0e8e1b3674a7c020d683aa5f73aaaedfdc55af904c21c"},
        {"one million a", std::string(1000000, 'a'),
         "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(hexDigest(c.message), c.digest) << c.name;
    }
}

// The explicit length 3 matters because the message starts with NUL: built from the literal alone,
// the string would be empty.
TEST(Sha256Test, HashesBytesAboveAsciiAndNul) {
    // printf '\x00\xff\x80' | sha256sum
    const std::string message("\x00\xff\x80", 3);
    EXPECT_EQ(hexDigest(message),
              "f742b965f156c10374bc23aea96e3a8aff8facd6fc079defeaa30219ad86f211");
}

}  // namespace
}  // namespace velmora
