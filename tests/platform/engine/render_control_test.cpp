// Running, stopping and failing: every bad input or output ends in an error abort with a reason,
// a stop ends the render and its thread, and the position can be read throughout.

#include "render_helpers.h"

#include "media/avi_reader.h"
#include "platform/encoders/video_compressor.h"
#include "platform/registry/registry_store.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <sstream>
#include <thread>

using namespace enginetest;

namespace {

const std::string& LongClip() {
    static const std::string path = [] {
        std::string p = Scratch().file("long.avi");
        EXPECT_TRUE(pvtest::Ffmpeg("-f lavfi -i testsrc2=s=320x240:r=25:d=40 -f lavfi -i "
                                   "sine=r=44100:d=40 -c:v mpeg4 -q:v 8 -c:a pcm_s16le " +
                                   p));
        return p;
    }();
    return path;
}

TEST(RenderControl, CallsOutOfOrderAreRefused) {
    RenderEngine engine;
    long code = -1;
    EXPECT_EQ(engine.WaitForCompletion(0, &code), result::WrongState);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(engine.Run(), result::NotConnected);
    EXPECT_EQ(engine.GetSeeking(), nullptr);
    Timeline empty;
    EXPECT_EQ(engine.ConnectFrontEnd(empty), result::InvalidArgument);

    Timeline timeline;
    PartSpec part;
    part.source = LongClip();
    part.stop = 1;
    BuildPart(part, timeline);
    ASSERT_EQ(engine.ConnectFrontEnd(timeline), result::Ok);
    EXPECT_EQ(engine.RenderGroup(0, nullptr), result::NotConnected); // video needs an encoder
    EXPECT_EQ(engine.RenderGroup(2, nullptr), result::InvalidArgument);
    EXPECT_EQ(engine.RenderGroup(1, nullptr), result::Ok);
    EXPECT_EQ(engine.Run(), result::NotConnected); // no output file yet
    EXPECT_EQ(engine.Stop(), result::Ok);          // stopping a stopped engine is fine
}

TEST(RenderControl, StopEndsTheRenderAndPositionAdvances) {
    Timeline timeline;
    PartSpec part;
    part.source = LongClip();
    part.stop = 40;
    part.threshold = 30;
    BuildPart(part, timeline);
    auto engine = std::make_unique<RenderEngine>();
    ASSERT_EQ(engine->ConnectFrontEnd(timeline), result::Ok);
    ASSERT_EQ(engine->SetOutputFileName(Scratch().file("stopped.avi")), result::Ok);
    ASSERT_EQ(engine->RenderGroup(0, CreateCompressor(CLSID_XvidEncoder)), result::Ok);
    ASSERT_EQ(engine->RenderGroup(1, nullptr), result::Ok);
    std::shared_ptr<IRenderPosition> seeking = engine->GetSeeking();
    ASSERT_NE(seeking, nullptr);
    std::int64_t duration = 0, position = -1;
    ASSERT_EQ(seeking->GetDuration(duration), result::Ok);
    EXPECT_EQ(duration, 400000000);
    ASSERT_EQ(engine->Run(), result::Ok);
    EXPECT_EQ(engine->Run(), result::WrongState);
    EXPECT_EQ(engine->GetState(), RenderState::Running);

    std::int64_t last = 0;
    long code = 0;
    for (int i = 0; i < 400 && last < 10000000; ++i) { // until 1 s is written
        EXPECT_EQ(engine->WaitForCompletion(25, &code), result::Timeout);
        seeking->GetCurrentPosition(position);
        EXPECT_GE(position, last);
        last = position;
    }
    ASSERT_GE(last, 10000000);
    auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(engine->Stop(), result::Ok);
    auto stopMs = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - t0);
    RecordProperty("stop_ms", static_cast<int>(stopMs.count()));
    EXPECT_EQ(engine->GetState(), RenderState::Stopped);
    ASSERT_EQ(engine->WaitForCompletion(0, &code), result::Ok);
    EXPECT_EQ(code, EC_USERABORT);
    EXPECT_EQ(engine->GetErrorText(), "");
    engine.reset();
    // The position source outlives the engine with the last values.
    seeking->GetCurrentPosition(position);
    EXPECT_GE(position, last);
    EXPECT_LT(position, duration);

    // Destroying a running engine stops and joins its worker.
    RenderEngine running;
    ASSERT_EQ(running.ConnectFrontEnd(timeline), result::Ok);
    running.SetOutputFileName(Scratch().file("destroyed.avi"));
    running.RenderGroup(0, CreateCompressor(CLSID_DivxCompatibleEncoder));
    running.RenderGroup(1, nullptr);
    ASSERT_EQ(running.Run(), result::Ok);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

// The sound tap gives the caller every PCM chunk of the file, in order and byte for byte, and
// holds the render while the caller does not take them; a stop ends a render held so.
TEST(RenderControl, TheSoundTapGivesEveryChunkOfTheFileAndHoldsTheRenderWhenFull) {
    Timeline timeline;
    PartSpec part;
    part.source = LongClip();
    part.stop = 5.3; // five whole seconds and a shorter one, after the sound's 0.3 s delay
    BuildPart(part, timeline);
    const std::string out = Scratch().file("tapped.avi");
    RenderEngine engine;
    ASSERT_EQ(engine.ConnectFrontEnd(timeline), result::Ok);
    ASSERT_EQ(engine.SetOutputFileName(out), result::Ok);
    ASSERT_EQ(engine.RenderGroup(0, CreateCompressor(CLSID_XvidEncoder)), result::Ok);
    ASSERT_EQ(engine.RenderGroup(1, nullptr), result::Ok);
    ASSERT_EQ(engine.TapSound(2), result::Ok);
    ASSERT_EQ(engine.Run(), result::Ok);
    EXPECT_EQ(engine.TapSound(2), result::WrongState);

    // Two chunks at most wait, so nothing taken, the render cannot get to its end.
    long code = 0;
    for (int i = 0; i < 10; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ASSERT_EQ(engine.WaitForCompletion(0, &code), result::Timeout);
    }
    std::vector<std::vector<std::int16_t>> taken;
    std::vector<std::int16_t> pcm;
    for (int i = 0; i < 1200 && engine.WaitForCompletion(250, &code) == result::Timeout; ++i) {
        while (engine.TakeSound(pcm)) {
            taken.push_back(pcm);
        }
    }
    ASSERT_EQ(code, EC_COMPLETE) << engine.GetErrorText();
    while (engine.TakeSound(pcm)) { // written before the end, taken after it
        taken.push_back(pcm);
    }

    CAviFile file(out);
    ASSERT_TRUE(file.Open());
    ASSERT_EQ(taken.size(), static_cast<std::size_t>(file.NumAudioChunks));
    EXPECT_EQ(taken.size(), 6u);
    for (const std::vector<std::int16_t>& chunk : taken) {
        std::uint32_t size = 0;
        const std::uint8_t* data = file.ReadAudioChunk(size);
        ASSERT_NE(data, nullptr);
        ASSERT_EQ(size, chunk.size() * 2);
        EXPECT_EQ(std::memcmp(data, chunk.data(), size), 0) << &chunk - taken.data();
    }
    EXPECT_EQ(taken.front().size(), 32000u);
    EXPECT_GT(taken.back().size(), 0u);
    EXPECT_LT(taken.back().size(), 32000u);

    // Held by a full tap, a render still stops.
    RenderEngine held;
    ASSERT_EQ(held.ConnectFrontEnd(timeline), result::Ok);
    held.SetOutputFileName(Scratch().file("held.avi"));
    held.RenderGroup(0, CreateCompressor(CLSID_XvidEncoder));
    held.RenderGroup(1, nullptr);
    held.TapSound(1);
    ASSERT_EQ(held.Run(), result::Ok);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(held.Stop(), result::Ok);
    ASSERT_EQ(held.WaitForCompletion(0, &code), result::Ok);
    EXPECT_EQ(code, EC_USERABORT);
}

struct BadCase {
    const char* name;
    std::string (*source)();
    std::string (*output)();
    double start = 0; // of the stretch in the source, which ends 30 s later
    bool divx = false;
};

std::string Missing() {
    return Scratch().file("no such file.mp4");
}
std::string Garbage() {
    std::string p = Scratch().file("garbage.avi");
    pvtest::WriteFileBytes(p, std::string(100000, 'x'));
    return p;
}
std::string Truncated() {
    std::string whole = pvtest::ReadFileBytes(LongClip());
    std::string p = Scratch().file("truncated.avi");
    pvtest::WriteFileBytes(p, whole.substr(0, whole.size() / 3));
    return p;
}
std::string Good() {
    return LongClip();
}
std::string NormalOutput() {
    return Scratch().file("bad_out.avi");
}
std::string NoFolder() {
    return Scratch().file("missing/folder/out.avi");
}
std::string FullDisk() {
    return "/dev/full";
}

void PrintTo(const BadCase& c, std::ostream* os) {
    *os << c.name;
}

class RenderFailure : public ::testing::TestWithParam<BadCase> {};

TEST_P(RenderFailure, EndsInAnErrorAbortWithAReason) {
    const BadCase& c = GetParam();
    Timeline timeline;
    PartSpec part;
    part.source = c.source();
    part.start = c.start;
    part.stop = c.start + 30;
    part.threshold = 30;
    BuildPart(part, timeline);
    const std::string output = c.output();
    RenderOutcome r = RenderTimeline(timeline, output, c.divx);
    EXPECT_EQ(r.eventCode, EC_ERRORABORT);
    EXPECT_FALSE(r.error.empty());
    if (c.start == 0) {
        // The reason names the file it is about.
        EXPECT_TRUE(r.error.find(part.source) != std::string::npos ||
                    r.error.find(output) != std::string::npos)
            << r.error;
    }
    RecordProperty("reason", r.error);
}

INSTANTIATE_TEST_SUITE_P(Bad, RenderFailure,
                         ::testing::Values(BadCase{"MissingSource", Missing, NormalOutput},
                                           BadCase{"NotMedia", Garbage, NormalOutput},
                                           BadCase{"TruncatedSource", Truncated, NormalOutput},
                                           BadCase{"OutputFolderMissing", Good, NoFolder},
                                           BadCase{"DiskFull", Good, FullDisk},
                                           // Nothing of the source lies in the stretch: no
                                           // frame at all for either encoder.
                                           BadCase{"BeyondTheEndXvid", Good, NormalOutput, 40},
                                           BadCase{"BeyondTheEndDivx", Good, NormalOutput, 45,
                                                   true}),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

// The encoders take their bit rate from their profiles in the current user's store.
TEST(RenderProfile, EncodersFollowTheBitRateInTheirKeys) {
    std::string src = Scratch().file("busy.mp4");
    ASSERT_TRUE(pvtest::Ffmpeg("-f lavfi -i testsrc2=s=320x240:r=25:d=8 -c:v libx264 -crf 12 "
                               "-pix_fmt yuv420p " +
                               src));
    registry::RegistryStore store = registry::RegistryStore::CurrentUser();
    long firstChunk = 0; // of the last render
    long coded = 0, frames = 0;
    std::string out = Scratch().file("rate.avi");
    auto videoBytes = [&](bool divx, std::uint32_t value) {
        std::unique_ptr<registry::RegistryKey> key;
        EXPECT_EQ(
            store.OpenKey(divx ? "\\Software\\DivXNetworks\\DivX4Windows" : "\\Software\\GNU\\XviD",
                          registry::Access::FullAccess, true, key),
            result::Ok);
        EXPECT_EQ(key->WriteDWord(divx ? "Bitrate" : "bitrate", value), result::Ok);
        PartSpec part;
        part.source = src;
        part.stop = 8;
        part.threshold = 30;
        part.divx = divx;
        RenderOutcome r = RenderPart(part, out);
        EXPECT_EQ(r.eventCode, EC_COMPLETE) << r.error;
        auto probe = pvtest::RunCommand("ffprobe -v error -select_streams v:0 -show_entries "
                                        "packet=size -of csv=p=0 " +
                                        pvtest::Quote(out));
        long total = 0;
        std::istringstream in(probe.output);
        long size = 0;
        firstChunk = 0;
        coded = 0;
        while (in >> size) { // empty chunks are not listed
            firstChunk = firstChunk == 0 ? size : firstChunk;
            total += size;
            ++coded;
        }
        frames = std::stol("0" + Probe(out, "v:0", "nb_frames").substr(10));
        return total;
    };
    for (bool divx : {false, true}) {
        long low = videoBytes(divx, divx ? 150000 : 150);
        long high = videoBytes(divx, divx ? 600000 : 600);
        // 8 s at 150 and 600 kbit/s: 150000 and 600000 bytes.
        EXPECT_NEAR(low, 150000, 150000 * 0.35) << (divx ? "DivX" : "XviD");
        EXPECT_NEAR(high, 600000, 600000 * 0.2) << (divx ? "DivX" : "XviD");
        // Below what the coarsest quantiser gives, the render still keeps the budget: 8 s at
        // 15 kbit/s are 15000 bytes, plus a second's slack, plus what the first key frame (which
        // nothing can make smaller) and a frame of encoder delay take beyond it.
        long tiny = videoBytes(divx, divx ? 15000 : 15);
        RecordProperty(divx ? "divx_15k_bytes" : "xvid_15k_bytes", static_cast<int>(tiny));
        EXPECT_LT(tiny, 15000 + 1875 + 2 * firstChunk) << (divx ? "DivX" : "XviD");
        // The frames that keep the previous picture are empty chunks, which cost nothing, so
        // the budget still lets new pictures through now and then; the picture never freezes.
        EXPECT_EQ(frames, 200) << (divx ? "DivX" : "XviD");
        EXPECT_LT(coded, frames) << (divx ? "DivX" : "XviD");
        EXPECT_GE(coded, 2) << (divx ? "DivX" : "XviD");
        ExpectIndependentReadersAccept(out, true);
    }
    store.DeleteKey("\\Software");
}

} // namespace
