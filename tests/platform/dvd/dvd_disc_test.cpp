// A disc authored at test time, read through libdvdread: its titles, chapters and languages as
// the IFOs give them, a title read as one clip whose clock runs on across its cells and VOB
// files, and the refusals of an encrypted or damaged disc.

#include "platform/dvd/dvd_info.h"
#include "platform/dvd/dvd_source.h"
#include "platform/dvd/title_input.h"
#include "platform/probe/media_detector.h"

#include "dvd_maker.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

namespace fs = std::filesystem;
using namespace pvtest;

namespace {

// The disc is made once for the suite.
class DvdDisc : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_dir = new TempDir;
        s_made = MakeDvd(s_dir->path().string(), true);
    }
    static void TearDownTestSuite() {
        delete s_dir;
        s_dir = nullptr;
    }
    void SetUp() override {
        if (!s_made) {
            GTEST_SKIP() << "the test disc could not be authored";
        }
    }
    static std::string Folder() { return (s_dir->path() / "DVD").string(); }
    static std::string Iso() { return s_dir->file("dvd.iso"); }

    static TempDir* s_dir;
    static bool s_made;
};
TempDir* DvdDisc::s_dir = nullptr;
bool DvdDisc::s_made = false;

// Copies the disc's folder to make a broken one of it.
fs::path CopyOfDisc(const std::string& folder, const TempDir& into) {
    const fs::path copy = into.path() / "copy";
    fs::copy(folder, copy, fs::copy_options::recursive);
    return copy;
}

TEST_F(DvdDisc, TitlesChaptersAndLanguagesComeFromTheIfos) {
    for (const std::string& path : {Folder(), Folder() + "/VIDEO_TS", Iso()}) {
        const auto root = dvd::FindDvdRoot(path);
        ASSERT_TRUE(root) << path;
        dvd::DiscInfo disc;
        std::string error;
        ASSERT_EQ(dvd::ReadDiscInfo(*root, disc, error), result::Ok) << error;
        ASSERT_EQ(disc.titles.size(), 2u) << path;
        EXPECT_EQ(disc.mainTitle, 2) << "the longest title is the main film";
        const dvd::TitleInfo& film = disc.titles[1];
        EXPECT_NEAR(film.duration, kDvdMainSeconds, 0.1);
        EXPECT_NEAR(disc.titles[0].duration, kDvdShortSeconds, 0.1);
        ASSERT_EQ(film.chapters.size(), 4u);
        const double starts[] = {0, 3, 6, 8};
        double sum = 0;
        for (size_t c = 0; c < 4; ++c) {
            // dvdauthor puts a chapter at the start of a picture group (half a second here).
            EXPECT_NEAR(film.chapters[c].start, starts[c], 0.5) << "chapter " << c + 1;
            EXPECT_NEAR(film.chapters[c].start, sum, 1e-6);
            sum += film.chapters[c].length;
        }
        EXPECT_NEAR(sum, film.duration, 1e-6);
        EXPECT_EQ(disc.titles[0].chapters.size(), 2u);
        ASSERT_EQ(film.sound.size(), 2u);
        EXPECT_EQ(film.sound[0].language, "en");
        EXPECT_EQ(film.sound[1].language, "fr");
        EXPECT_EQ(film.sound[0].format, "AC-3");
        EXPECT_EQ(film.sound[1].streamId, 0x81);
        ASSERT_EQ(film.subtitles.size(), 1u);
        EXPECT_EQ(film.subtitles[0].language, "de");
        EXPECT_TRUE(film.wide);
        EXPECT_EQ(dvd::TitleSummary(film), "Title 2: 0:00:12, 4 chapters, 16:9, English, French");
    }
}

TEST(DvdLanguages, NamesAndCodes) {
    EXPECT_EQ(dvd::LanguageName("fr"), "French");
    EXPECT_EQ(dvd::LanguageName("en"), "English");
    EXPECT_EQ(dvd::LanguageName("xx"), "xx");
    EXPECT_EQ(dvd::LanguageName(""), "Unknown language");
    EXPECT_EQ(dvd::LanguageCode3("de"), "ger");
    EXPECT_EQ(dvd::LanguageCode3("xx"), "");
}

struct PacketTimes {
    std::map<int, std::vector<double>> byStream; // stream index -> presentation times
};

// Presentation times of every sound packet, and of every decoded picture (a packet of pictures
// may hold several, with one time for the first).
PacketTimes ReadAllPackets(AVFormatContext* format) {
    PacketTimes times;
    const int video = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    const AVStream* pictures = format->streams[video];
    av::CodecContext decoder(
        avcodec_alloc_context3(avcodec_find_decoder(pictures->codecpar->codec_id)));
    avcodec_parameters_to_context(decoder.get(), pictures->codecpar);
    decoder->pkt_timebase = pictures->time_base;
    EXPECT_EQ(avcodec_open2(decoder.get(), nullptr, nullptr), 0);
    av::Frame frame = av::MakeFrame();
    auto drain = [&] {
        while (avcodec_receive_frame(decoder.get(), frame.get()) == 0) {
            times.byStream[video].push_back(frame->best_effort_timestamp *
                                            av_q2d(pictures->time_base));
        }
    };
    av::Packet packet = av::MakePacket();
    while (av_read_frame(format, packet.get()) >= 0) {
        const AVStream* stream = format->streams[packet->stream_index];
        if (packet->stream_index == video) {
            avcodec_send_packet(decoder.get(), packet.get());
            drain();
        } else if (packet->pts != AV_NOPTS_VALUE &&
                   stream->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) {
            times.byStream[packet->stream_index].push_back(packet->pts * av_q2d(stream->time_base));
        }
        av_packet_unref(packet.get());
    }
    avcodec_send_packet(decoder.get(), nullptr);
    drain();
    return times;
}

TEST_F(DvdDisc, ATitleReadsAsOneClipWhoseClockNeverJumps) {
    for (const std::string& path : {Folder(), Iso()}) {
        AVFormatContext* raw = avformat_alloc_context();
        std::string error;
        ASSERT_EQ(dvd::OpenTitleInput({*dvd::FindDvdRoot(path), 2}, raw, error), result::Ok)
            << error;
        av::InputContext input(raw);
        std::map<std::string, int> languages;
        int defaults = 0;
        for (unsigned i = 0; i < input->nb_streams; ++i) {
            const AVStream* st = input->streams[i];
            if (const AVDictionaryEntry* e = av_dict_get(st->metadata, "language", nullptr, 0)) {
                languages[e->value] = st->id;
            }
            defaults += (st->disposition & AV_DISPOSITION_DEFAULT) != 0;
        }
        EXPECT_EQ(languages["eng"], 0x80);
        EXPECT_EQ(languages["fre"], 0x81);
        EXPECT_EQ(languages["ger"], 0x20);
        EXPECT_EQ(defaults, 1);
        const double origin = input->start_time / double(AV_TIME_BASE);
        const PacketTimes times = ReadAllPackets(input.get());
        ASSERT_EQ(times.byStream.size(), 3u); // the pictures and both sound tracks
        for (const auto& [stream, pts] : times.byStream) {
            const std::vector<double>& shown = pts;
            double biggestStep = 0;
            for (size_t i = 1; i < shown.size(); ++i) {
                EXPECT_GE(shown[i], shown[i - 1])
                    << "stream " << stream << " jumps back at " << shown[i - 1] - origin;
                biggestStep = std::max(biggestStep, shown[i] - shown[i - 1]);
            }
            // Through the whole title, across the second recording's restarted clock, one
            // picture (40 ms) or one sound frame (32 ms) after another.
            EXPECT_NEAR(shown.back() - origin, kDvdMainSeconds, 0.6) << "stream " << stream;
            EXPECT_LT(biggestStep, 0.045) << "stream " << stream << " has a gap";
        }
    }
}

TEST_F(DvdDisc, TheProbeSeesATitleAsOneSource) {
    auto detector = CreateMediaDetector();
    const std::string name = dvd::TitleSourceName({*dvd::FindDvdRoot(Folder()), 1});
    ASSERT_EQ(detector->SetFilename(name), result::Ok);
    std::int32_t count = 0;
    ASSERT_EQ(detector->GetOutputStreams(count), result::Ok);
    double longest = 0;
    for (int i = 0; i < count; ++i) {
        detector->SetCurrentStream(i);
        double seconds = 0;
        if (detector->GetStreamLength(seconds) == result::Ok) {
            longest = std::max(longest, seconds);
        }
    }
    EXPECT_NEAR(longest, kDvdShortSeconds, 0.3);
    EXPECT_TRUE(result::Failed(
        detector->SetFilename(dvd::TitleSourceName({*dvd::FindDvdRoot(Folder()), 3}))));
}

// Scrambles every picture and sound packet as an encrypted disc read without its keys shows
// them (the navigation packs stay clear).
void Scramble(const fs::path& vob) {
    std::fstream file(vob, std::ios::in | std::ios::out | std::ios::binary);
    std::vector<char> block(2048);
    for (std::streamoff at = 0; file.read(block.data(), 2048); at += 2048) {
        const auto* b = reinterpret_cast<const unsigned char*>(block.data());
        const bool nav = b[17] == 0xBB;
        if (!nav && b[14] == 0 && b[15] == 0 && b[16] == 1 && (b[20] & 0xC0) == 0x80) {
            block[20] = static_cast<char>(b[20] | 0x10);
            file.seekp(at);
            file.write(block.data(), 2048);
            file.seekg(at + 2048);
        }
    }
}

TEST_F(DvdDisc, AnEncryptedDiscIsToldAsSuch) {
    TempDir dir;
    const fs::path copy = CopyOfDisc(Folder(), dir);
    for (const auto& entry : fs::directory_iterator(copy / "VIDEO_TS")) {
        if (entry.path().extension() == ".VOB") {
            Scramble(entry.path());
        }
    }
    const dvd::TitleRef ref{copy.string(), 2};
    dvd::DiscInfo disc;
    std::string error;
    EXPECT_EQ(dvd::ReadDiscInfo(ref.root, disc, error), result::Ok) << "the IFOs are clear";
    const std::string problem = dvd::TitleProblem(ref);
    EXPECT_NE(problem.find("is encrypted"), std::string::npos) << problem;
    EXPECT_NE(problem.find("unencrypted DVDs"), std::string::npos) << problem;
    AVFormatContext* raw = avformat_alloc_context();
    EXPECT_TRUE(result::Failed(dvd::OpenTitleInput(ref, raw, error)));
    EXPECT_EQ(raw, nullptr);
    EXPECT_EQ(error, problem);
}

TEST_F(DvdDisc, ADamagedDiscIsToldAsSuch) {
    {
        TempDir dir;
        const fs::path copy = CopyOfDisc(Folder(), dir);
        // Without its table of titles (both copies of it) the disc has no titles.
        fs::remove(copy / "VIDEO_TS" / "VIDEO_TS.IFO");
        fs::remove(copy / "VIDEO_TS" / "VIDEO_TS.BUP");
        std::ofstream(copy / "VIDEO_TS" / "VIDEO_TS.IFO") << "not an IFO";
        dvd::DiscInfo disc;
        std::string error;
        EXPECT_TRUE(result::Failed(dvd::ReadDiscInfo(copy.string(), disc, error)));
        EXPECT_NE(error.find("damaged"), std::string::npos) << error;
    }
    {
        TempDir dir;
        const fs::path copy = CopyOfDisc(Folder(), dir);
        // The last VOB file lost most of its blocks.
        fs::resize_file(copy / "VIDEO_TS" / "VTS_01_3.VOB", 4096);
        const std::string problem = dvd::TitleProblem({copy.string(), 2});
        EXPECT_NE(problem.find("damaged"), std::string::npos) << problem;
        EXPECT_EQ(dvd::TitleProblem({copy.string(), 9}),
                  "There is no title 9 on this DVD (it has 2)");
    }
}

} // namespace
