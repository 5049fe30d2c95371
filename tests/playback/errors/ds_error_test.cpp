/*
 * Tests CheckDSError, which returns a non-negative result code unchanged and throws
 * EDirectShowException for a negative one. The message ends in the code as $ and eight upper-case
 * hex digits.
 */
#include "playback/errors/ds_error.h"

#include <gtest/gtest.h>

TEST(CheckDSError, SuccessCodesPassThrough) {
    EXPECT_EQ(CheckDSError(0), 0);
    EXPECT_EQ(CheckDSError(1), 1);
    // 0x7FFFFFFF, the largest positive 32-bit code, still passes through.
    EXPECT_EQ(CheckDSError(0x7FFFFFFF), 0x7FFFFFFF);
}

TEST(CheckDSError, FailureRaisesWithTextAndUpperCaseCode) {
    const struct {
        ResultCode code;
        const char* message;
    } cases[] = {
        {result::Fail, "Unspecified error ($80004005)."},
        {result::NoDecoder,
         "Cannot play back the file: no decoder is available for this stream ($80040266)."},
        {static_cast<ResultCode>(0x8ABCDEF0u), "Unknown error ($8ABCDEF0)."},
    };
    for (const auto& c : cases) {
        try {
            CheckDSError(c.code);
            ADD_FAILURE() << "no exception for " << c.code;
        } catch (const EDirectShowException& e) {
            EXPECT_STREQ(e.what(), c.message);
            EXPECT_EQ(e.ErrorCode, c.code);
        }
    }
}
