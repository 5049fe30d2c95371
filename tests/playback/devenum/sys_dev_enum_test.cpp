/*
 * Tests TSysDevEnum, which lists the video compressors of a category as entries with a friendly
 * name and class id and binds an entry to a filter object by index. ScopedCompressorList replaces
 * the listing for its lifetime. Property pages open through a handler set with
 * SetFilterDialogHandler, and Guid converts to and from its braced text form. The local helpers do
 * the two-word, case-blind name match a caller would use to pick an encoder.
 */
#include "playback/devenum/sys_dev_enum.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

namespace {

std::string Lower(std::string s) {
    // The cast to unsigned char keeps tolower from getting a negative value for bytes above 127.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

bool Matches(const std::string& name, const char* first, const char* second) {
    std::string l = Lower(name);
    return l.find(first) != std::string::npos && l.find(second) != std::string::npos;
}

TEST(SysDevEnum, ListsBothEncodersFindableAndBindable) {
    TSysDevEnum devEnum(CLSID_VideoCompressorCategory);
    // The default list has the xvid encoder first and the divx one second.
    ASSERT_EQ(devEnum.GetCountFilters(), 2);
    TDevEnumEntry xvid = devEnum.GetFilter(0);
    TDevEnumEntry divx = devEnum.GetFilter(1);
    EXPECT_EQ(xvid.FriendlyName, "XviD MPEG-4 Codec");
    EXPECT_TRUE(Matches(xvid.FriendlyName, "xvid", "mpeg-4"));
    EXPECT_TRUE(Matches(divx.FriendlyName, "divx", "codec"));
    EXPECT_FALSE(Matches(divx.FriendlyName, "xvid", "mpeg-4"));
    EXPECT_EQ(xvid.CLSID, CLSID_XvidEncoder);
    EXPECT_EQ(divx.CLSID, CLSID_DivxCompatibleEncoder);

    TBaseFilter x = devEnum.GetBaseFilter(0);
    TBaseFilter d = devEnum.GetBaseFilter(1);
    ASSERT_TRUE(x && d);
    EXPECT_EQ(x->Kind(), EncoderKind::Xvid);
    EXPECT_EQ(x->FourCC(), "XVID");
    EXPECT_EQ(x->RegistryKeyPath(), "\\Software\\GNU\\XviD");
    EXPECT_EQ(d->FourCC(), "DX50");
    EXPECT_EQ(d->RegistryKeyPath(), "\\Software\\DivXNetworks\\DivX4Windows");
    // Binding past the end gives a null filter, while GetFilter past either end throws.
    EXPECT_EQ(devEnum.GetBaseFilter(2), nullptr);
    // The xvid filter offers its configuration page but no about page, and a null filter offers
    // none.
    EXPECT_TRUE(HaveFilterPropertyPage(x, ppVFWCompConfig));
    EXPECT_FALSE(HaveFilterPropertyPage(x, ppVFWCompAbout));
    EXPECT_FALSE(HaveFilterPropertyPage(nullptr, ppVFWCompConfig));

    EXPECT_THROW(devEnum.GetFilter(2), std::out_of_range);
    EXPECT_THROW(devEnum.GetFilter(-1), std::out_of_range);
    EXPECT_EQ(devEnum.GetCountCategories(), 1);
    EXPECT_EQ(devEnum.GetCategory(0).CLSID, CLSID_VideoCompressorCategory);

    Guid other;
    // Changing data1 alone gives a category with no compressors.
    other.data1 = 42;
    devEnum.SelectGUIDCategory(other);
    EXPECT_EQ(devEnum.GetCountFilters(), 0);
}

TEST(SysDevEnum, TestsCanPresentAnotherList) {
    {
        ScopedCompressorList none({});
        EXPECT_EQ(TSysDevEnum(CLSID_VideoCompressorCategory).GetCountFilters(), 0);
    }
    // The entries are one with a null class id, one with a 300-character name, and a lower-case
    // one with a factory.
    ScopedCompressorList others(
        {{"XviD", Guid{}, {}},
         {std::string(300, 'n'), CLSID_XvidEncoder, {}},
         {"xvid", CLSID_XvidEncoder, [] { return CreateCompressor(CLSID_XvidEncoder); }}});
    TSysDevEnum devEnum(CLSID_VideoCompressorCategory);
    ASSERT_EQ(devEnum.GetCountFilters(), 3);
    EXPECT_TRUE(devEnum.GetFilter(0).CLSID.IsNull());
    // Friendly names are cut to 255 characters.
    EXPECT_EQ(devEnum.GetFilter(1).FriendlyName.size(), 255u);
    // Case is ignored, so XVID matches both XviD at 0 and xvid at 2. -1 means no entry matches.
    EXPECT_EQ(devEnum.FilterIndexOfFriendlyName("XVID"), 2); // searched from the last entry
    EXPECT_EQ(devEnum.FilterIndexOfFriendlyName("divx"), -1);
    EXPECT_EQ(devEnum.GetBaseFilter(0), nullptr); // cannot be bound
    EXPECT_NE(devEnum.GetBaseFilter(2), nullptr);
}

TEST(SysDevEnum, ShowingTheDialogGoesThroughTheRegisteredHandler) {
    TBaseFilter filter = CreateCompressor(CLSID_DivxCompatibleEncoder);
    // With no handler, a config page request gives NotImplemented, ppDefault gives False, and a
    // null filter gives False.
    SetFilterDialogHandler(nullptr);
    EXPECT_EQ(ShowFilterPropertyPage(nullptr, filter, ppVFWCompConfig), result::NotImplemented);
    EXPECT_EQ(ShowFilterPropertyPage(nullptr, filter, ppDefault), result::False);
    EXPECT_EQ(ShowFilterPropertyPage(nullptr, nullptr, ppVFWCompConfig), result::False);
    std::string shownFor;
    // The handler receives the filter itself, here the divx one, and its result is what
    // ShowFilterPropertyPage returns.
    SetFilterDialogHandler([&](void*, VideoCompressor& f) {
        shownFor = f.RegistryKeyPath();
        return result::Ok;
    });
    EXPECT_EQ(ShowFilterPropertyPage(nullptr, filter, ppVFWCompConfig), result::Ok);
    EXPECT_EQ(shownFor, "\\Software\\DivXNetworks\\DivX4Windows");
    // The handler is reset so later tests start without one.
    SetFilterDialogHandler(nullptr);
}

TEST(Guid, TextRoundTrip) {
    Guid g;
    // Lower-case hex is accepted, and ToString writes upper case in braces. Text one hex digit
    // short is rejected.
    ASSERT_TRUE(Guid::FromString("{33d9a760-90c8-11d0-bd43-00a0c911ce86}", g));
    EXPECT_EQ(g, CLSID_VideoCompressorCategory);
    EXPECT_EQ(g.ToString(), "{33D9A760-90C8-11D0-BD43-00A0C911CE86}");
    EXPECT_FALSE(Guid::FromString("{33d9a760-90c8-11d0-bd43-00a0c911ce8}", g));
    EXPECT_FALSE(Guid::FromString("not a guid", g));
}

} // namespace
