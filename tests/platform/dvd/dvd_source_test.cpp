// Which paths open as a DVD, the names a title travels under, and the pack surgery that keeps a
// title's clock running across its cells.

#include "platform/dvd/dvd_source.h"
#include "platform/dvd/title_reader.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using namespace pvtest;

namespace {

void Touch(const fs::path& path) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << "x";
}

TEST(DvdSource, FindsTheRootOfEveryFormADiscIsGivenIn) {
    TempDir dir;
    const fs::path film = dir.path() / "Film";
    Touch(film / "VIDEO_TS" / "VIDEO_TS.IFO");
    Touch(film / "VIDEO_TS" / "VTS_01_1.VOB");
    const fs::path lower = dir.path() / "lower";
    Touch(lower / "video_ts" / "video_ts.ifo");
    Touch(dir.path() / "image.ISO");
    Touch(dir.path() / "clip.mpg");
    fs::create_directories(dir.path() / "empty");
    const fs::path orphan = dir.path() / "orphan" / "VIDEO_TS";
    Touch(orphan / "VTS_01_1.VOB"); // a VIDEO_TS without its table of titles

    const struct {
        fs::path path;
        std::optional<fs::path> root;
    } cases[] = {
        {film, film},
        {film.string() + "/", film},
        {film / "VIDEO_TS", film},
        {film / "VIDEO_TS" / "VIDEO_TS.IFO", film},
        {lower, lower},
        {lower / "video_ts", lower},
        {dir.path() / "image.ISO", dir.path() / "image.ISO"},
        {film / "VIDEO_TS" / "VTS_01_1.VOB", std::nullopt},
        {dir.path() / "clip.mpg", std::nullopt},
        {dir.path() / "empty", std::nullopt},
        {orphan, std::nullopt},
        {dir.path() / "missing", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto root = dvd::FindDvdRoot(c.path.string());
        EXPECT_EQ(root.has_value(), c.root.has_value()) << c.path;
        if (root && c.root) {
            EXPECT_EQ(*root, c.root->string()) << c.path;
        }
    }
    // A relative name is made absolute.
    const fs::path here = fs::current_path();
    fs::current_path(dir.path());
    EXPECT_EQ(dvd::FindDvdRoot("Film/VIDEO_TS").value_or(""), film.string());
    fs::current_path(here);
}

TEST(DvdSource, TitleNamesRoundTripAndNothingElseParses) {
    const dvd::TitleRef ref{"/media/my film/DVD", 12};
    const std::string name = dvd::TitleSourceName(ref);
    EXPECT_EQ(name, "dvd://12/media/my film/DVD");
    const auto back = dvd::ParseTitleSourceName(name);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->root, ref.root);
    EXPECT_EQ(back->title, 12);
    EXPECT_EQ(dvd::SourceFileOf(name), ref.root);
    EXPECT_EQ(dvd::SourceFileOf("/a/clip.vob"), "/a/clip.vob");
    EXPECT_EQ(dvd::SourceDisplayName(name), "Title 12 of /media/my film/DVD");
    for (const char* other : {"/home/me/dvd://1/x", "dvd://", "dvd://0/x", "dvd://x/y", "dvd://3",
                              "dvd://3x", "DVD://1/x", "dvd://-1/x"}) {
        EXPECT_FALSE(dvd::ParseTitleSourceName(other)) << other;
    }
}

TEST(DvdSource, AVobWithItsTitleSetsIfoBesideItBelongsToATitleSet) {
    TempDir dir;
    const fs::path videoTs = dir.path() / "Film" / "VIDEO_TS";
    Touch(videoTs / "VIDEO_TS.IFO");
    Touch(videoTs / "VTS_03_0.IFO");
    for (const char* vob : {"VTS_03_0.VOB", "VTS_03_2.VOB", "VTS_04_1.VOB"}) {
        Touch(videoTs / vob);
    }
    Touch(dir.path() / "loose" / "VTS_01_1.VOB");
    const auto place = dvd::TitleSetOfVob((videoTs / "VTS_03_2.VOB").string());
    ASSERT_TRUE(place);
    EXPECT_EQ(place->titleSet, 3);
    EXPECT_EQ(place->root, (dir.path() / "Film").string());
    EXPECT_FALSE(dvd::TitleSetOfVob((videoTs / "VTS_03_0.VOB").string())); // the menus
    EXPECT_FALSE(dvd::TitleSetOfVob((videoTs / "VTS_04_1.VOB").string())); // no IFO of its own
    EXPECT_FALSE(dvd::TitleSetOfVob((dir.path() / "loose" / "VTS_01_1.VOB").string()));
}

// A 2048-byte pack as a disc holds it: pack header, then one PES packet with PTS and DTS.
std::array<std::uint8_t, 2048> Pack(std::uint8_t stream, std::int64_t pts, std::int64_t dts) {
    std::array<std::uint8_t, 2048> p{};
    const std::uint8_t header[14] = {0, 0, 1, 0xBA, 0x44, 0, 4, 0, 4, 1, 1, 0x89, 0xC3, 0xF8};
    std::copy(std::begin(header), std::end(header), p.begin());
    std::uint8_t* pes = p.data() + 14;
    pes[0] = 0;
    pes[1] = 0;
    pes[2] = 1;
    pes[3] = stream;
    const int length = 2048 - 14 - 6;
    pes[4] = static_cast<std::uint8_t>(length >> 8);
    pes[5] = static_cast<std::uint8_t>(length & 0xFF);
    pes[6] = 0x81;
    pes[7] = 0xC0; // PTS and DTS
    pes[8] = 10;
    auto put = [](std::uint8_t* f, std::uint8_t prefix, std::int64_t t) {
        f[0] = static_cast<std::uint8_t>((prefix << 4) | ((t >> 29) & 0x0E) | 1);
        f[1] = static_cast<std::uint8_t>(t >> 22);
        f[2] = static_cast<std::uint8_t>(((t >> 14) & 0xFE) | 1);
        f[3] = static_cast<std::uint8_t>(t >> 7);
        f[4] = static_cast<std::uint8_t>(((t << 1) & 0xFE) | 1);
    };
    put(pes + 9, 3, pts);
    put(pes + 14, 1, dts);
    return p;
}

std::int64_t TimeAt(const std::uint8_t* f) {
    return (std::int64_t{f[0] & 0x0E} << 29) | (std::int64_t{f[1]} << 22) |
           (std::int64_t{f[2] & 0xFE} << 14) | (std::int64_t{f[3]} << 7) | (f[4] >> 1);
}

TEST(DvdPacks, TimesMoveByTheCellsOffsetWithTheirMarkersKept) {
    const struct {
        std::int64_t pts, dts, offset, wantPts, wantDts;
    } cases[] = {
        {900000, 896400, 0, 900000, 896400},
        {45000, 41400, 720000, 765000, 761400},
        {(std::int64_t{1} << 32) + 5, (std::int64_t{1} << 32), -7, (std::int64_t{1} << 32) - 2,
         (std::int64_t{1} << 32) - 7},
        {1000, 500, -2000, 0, 0}, // never below the start of the clock
    };
    for (const auto& c : cases) {
        auto pack = Pack(0xE0, c.pts, c.dts);
        const auto before = pack;
        EXPECT_TRUE(dvd::ShiftPackTimes(pack.data(), c.offset));
        EXPECT_EQ(TimeAt(pack.data() + 14 + 9), c.wantPts) << c.pts << " + " << c.offset;
        EXPECT_EQ(TimeAt(pack.data() + 14 + 14), c.wantDts) << c.dts << " + " << c.offset;
        EXPECT_EQ(pack[14 + 9] & 0xF1, before[14 + 9] & 0xF1);   // '0011' prefix and marker
        EXPECT_EQ(pack[14 + 14] & 0xF1, before[14 + 14] & 0xF1); // '0001'
        EXPECT_TRUE(std::equal(pack.begin() + 14 + 19, pack.end(), before.begin() + 14 + 19));
    }
}

TEST(DvdPacks, ScrambledPacketsAreToldApartFromClearOnes) {
    for (std::uint8_t stream : {std::uint8_t{0xE0}, std::uint8_t{0xBD}, std::uint8_t{0xC0}}) {
        auto clear = Pack(stream, 90000, 90000);
        EXPECT_FALSE(dvd::PackIsScrambled(clear.data()));
        auto scrambled = clear;
        scrambled[14 + 6] |= 0x10;
        EXPECT_TRUE(dvd::PackIsScrambled(scrambled.data())) << int(stream);
        EXPECT_FALSE(dvd::ShiftPackTimes(scrambled.data(), 90000));
    }
    // A pack that is no MPEG-2 pack at all is left alone.
    std::array<std::uint8_t, 2048> noise{};
    noise.fill(0x5A);
    EXPECT_FALSE(dvd::PackIsScrambled(noise.data()));
    const auto before = noise;
    EXPECT_TRUE(dvd::ShiftPackTimes(noise.data(), 1234));
    EXPECT_EQ(noise, before);
}

} // namespace
