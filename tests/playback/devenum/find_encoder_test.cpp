// The lookup of the chosen encoder among the installed video compressors by its name words.

#include "platform/encoders/video_compressor.h"
#include "playback/devenum/find_encoder.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// false asks for the xvid encoder and true for the divx one. An entry must hold both name words,
// so the plain XviD entry is skipped, and the first full match wins over the later lower-case one.
// An empty returned string means success.
TEST(FindEncoder, MatchesBothNameWordsAndTakesTheFirst) {
    // Each listing gets a null class id and a factory that builds a compressor of the given kind
    // and name.
    auto listing = [](const char* name, EncoderKind kind) {
        return CompressorListing{
            name, {}, [=] { return std::make_shared<VideoCompressor>(kind, name, Guid{}); }};
    };
    ScopedCompressorList list({listing("XviD", EncoderKind::Xvid),
                               listing("DivX Pro 5.x Codec", EncoderKind::DivxCompatible),
                               listing("XviD MPEG-4 Codec", EncoderKind::Xvid),
                               listing("Another xvid mpeg-4 codec", EncoderKind::Xvid)});
    TBaseFilter filter;
    EXPECT_EQ(FindEncoder(false, filter), "");
    ASSERT_TRUE(filter);
    EXPECT_EQ(filter->FriendlyName(), "XviD MPEG-4 Codec");
    // The filter is cleared so the next check shows that the second call set it.
    filter.reset();
    EXPECT_EQ(FindEncoder(true, filter), "");
    ASSERT_TRUE(filter);
    EXPECT_EQ(filter->FriendlyName(), "DivX Pro 5.x Codec");
}

// These listings have no factory. No name matches either search, so the filter stays empty and the
// message text is returned.
TEST(FindEncoder, NoMatchGivesTheTextAndNoFilter) {
    ScopedCompressorList list({CompressorListing{"XviD", {}, {}}});
    TBaseFilter filter;
    EXPECT_EQ(FindEncoder(false, filter), "Can't found xvid codec");
    EXPECT_EQ(FindEncoder(true, filter), "Can't found divx codec");
    EXPECT_FALSE(filter);
}

// Without a scoped list, the default compressor list is searched.
TEST(FindEncoder, TheInstalledEncodersAreFound) {
    TBaseFilter xvid, divx;
    EXPECT_EQ(FindEncoder(false, xvid), "");
    EXPECT_EQ(FindEncoder(true, divx), "");
    ASSERT_TRUE(xvid && divx);
    EXPECT_EQ(xvid->Kind(), EncoderKind::Xvid);
    EXPECT_EQ(divx->Kind(), EncoderKind::DivxCompatible);
}

} // namespace
