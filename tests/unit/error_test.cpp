/*
 * Checks that an Error is false when empty, and that wrapping adds text in front while the kind
 * and the chain of causes survive.
 */
#include "scan/common/error.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

TEST(ErrorTest, EmptyMeansNoError) {
    const Error none;
    EXPECT_FALSE(none);
    EXPECT_EQ(none.text(), "");
    EXPECT_EQ(none.kind(), ErrorKind::general);
    EXPECT_FALSE(none.cause());
}

// Each wrap keeps the error it was given as its cause, so two steps back from `twice` lead to
// `onlyIE`. Callers can thus go by the kind however many prefixes were added.
TEST(ErrorTest, WrappingPrefixesTheTextAndKeepsTheKindAndCause) {
    const Error plain = Error::New("exec: file not found");
    const Error onlyIE = Error::New("only Internet Explorer found", ErrorKind::onlyInternetExplorer);
    EXPECT_EQ(plain.kind(), ErrorKind::general);

    const Error once = Error::Wrap("while opening: ", onlyIE);
    const Error twice = Error::Wrap("browser: ", once);
    EXPECT_EQ(twice.text(), "browser: while opening: only Internet Explorer found");
    EXPECT_EQ(twice.kind(), ErrorKind::onlyInternetExplorer);
    EXPECT_EQ(twice.cause().text(), once.text());
    EXPECT_EQ(twice.cause().cause().text(), onlyIE.text());
    EXPECT_EQ(Error::Wrap("x: ", plain).kind(), ErrorKind::general);

    // The same text makes no kind: only the one who made the error chose it.
    EXPECT_EQ(Error::New(onlyIE.text()).kind(), ErrorKind::general);
}

}  // namespace
}  // namespace velmora
