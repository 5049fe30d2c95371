/*
 * Feeds ProbeSource a FakeDetector that answers from a list of FakeStream entries and checks what
 * it writes into MainState and into the global MovieFrameRate: the source kind, the clip length,
 * the channel count and the frame rate. Probe seeds all four with values no stream gives, so a
 * test can tell a written value from one left alone. Probe also checks that the detector was
 * handed the path. The cases cover failing result codes, a stream count that cannot be had,
 * several streams of one kind and names ending in .vob.
 */
#include "settings/store/settings.h"
#include "conversion/planner/source_probe.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Each value has its own result code, so one request can fail while the others succeed; the brace
// lists in the tests follow this field order.
struct FakeStream {
    StreamMajorType type;
    double length;
    ResultCode lengthResult = result::Ok;
    double frameRate = 0;
    ResultCode frameRateResult = result::Ok;
    std::int32_t channels = 0;
    ResultCode channelsResult = result::Ok;
};

// A detector that answers from a list of streams; countResult lets the count fail.
class FakeDetector : public IMediaDetector {
public:
    std::vector<FakeStream> streams;
    ResultCode countResult = result::Ok;
    std::string fileName;

    ResultCode SetFilename(const std::string& path) override {
        fileName = path;
        return result::Ok;
    }
    ResultCode GetOutputStreams(std::int32_t& count) override {
        // On failure the count is 99 while the list may be empty, so a probe that used it anyway
        // would reach at() below with an index past the end and throw.
        count = result::Failed(countResult) ? 99 : static_cast<std::int32_t>(streams.size());
        return countResult;
    }
    ResultCode SetCurrentStream(std::int32_t index) override {
        // at() throws std::out_of_range for an index past the list.
        m_current = &streams.at(static_cast<std::size_t>(index));
        return result::Ok;
    }
    ResultCode GetStreamType(StreamMajorType& type) override {
        // Valid only after SetCurrentStream; m_current starts null.
        type = m_current->type;
        return result::Ok;
    }
    ResultCode GetStreamLength(double& seconds) override {
        seconds = m_current->length;
        return m_current->lengthResult;
    }
    ResultCode GetFrameRate(double& rate) override {
        rate = m_current->frameRate;
        return m_current->frameRateResult;
    }
    ResultCode GetAudioChannels(std::int32_t& channels) override {
        channels = m_current->channels;
        return m_current->channelsResult;
    }

private:
    FakeStream* m_current = nullptr;
};

// ClipDuration 77, SourceChannels 9, SourceKind 3 and MovieFrameRate 99 come from no stream, so
// whatever the probe leaves unwritten shows in the results.
MainState Probe(FakeDetector& detector, const std::string& path = "/media/clip.avi") {
    MainState state;
    state.ClipDuration = 77;
    state.SourceChannels = 9;
    state.SourceKind = 3;
    // MovieFrameRate is global, so it must be reset before every probe or one test's rate would
    // leak into the next.
    MovieFrameRate = 99;
    ProbeSource(state, detector, path);
    EXPECT_EQ(detector.fileName, path);
    return state;
}

// Lengths 8.36, 8.21 and 9.5 give 9.5 from the Other stream; the channels come from the audio
// stream and the rate from the video stream.
TEST(ProbeSource, TakesKindLengthChannelsAndFrameRateFromTheStreams) {
    FakeDetector detector;
    detector.streams =
        std::vector<FakeStream>{{StreamMajorType::Video, 8.36, result::Ok, 25.0},
                                {StreamMajorType::Audio, 8.21, result::Ok, 0, result::Ok, 2},
                                {StreamMajorType::Other, 9.5}};
    const auto state = Probe(detector);
    EXPECT_EQ(state.SourceKind, 3);
    EXPECT_DOUBLE_EQ(state.ClipDuration, 9.5); // the longest stream, whatever its kind
    EXPECT_EQ(state.SourceChannels, 2);
    EXPECT_DOUBLE_EQ(MovieFrameRate, 25.0);
}

TEST(ProbeSource, GivesTheKindOfWhatItFinds) {
    // Kinds: 0 for nothing usable, 1 for sound only, 2 for picture only, 3 for both; the .vob test
    // ignores case and looks only at the end of the file name.
    const std::tuple<std::vector<StreamMajorType>, const char*, std::uint8_t> cases[] = {
        {{}, "/m/a.avi", 0},
        {{StreamMajorType::Other}, "/m/a.avi", 0},
        {{StreamMajorType::Audio}, "/m/a.mp3", 1},
        {{StreamMajorType::Video}, "/m/a.avi", 2},
        {{StreamMajorType::Audio, StreamMajorType::Video}, "/m/a.avi", 3},
        // a VOB always offers video, even when nothing could be listed
        {{}, "/m/VTS_01_1.VOB", 2},
        {{}, "/m/vts_01_1.vob", 2},
        {{StreamMajorType::Audio}, "/m/x.Vob", 3},
        {{}, "/m/x.vob.avi", 0},
        {{}, "/m.vob/x", 0},
    };
    for (const auto& [types, path, kind] : cases) {
        FakeDetector detector;
        for (auto type : types) {
            // Every stream gets the same length, rate and channels, all answered Ok, so only the
            // types differ from case to case.
            detector.streams.push_back({type, 1.0, result::Ok, 15, result::Ok, 1});
        }
        EXPECT_EQ(Probe(detector, path).SourceKind, kind) << path << " " << types.size();
    }
}

// The video reports 5.0 s with Fail and 25 fps with False, the audio 2 channels with Fail; the
// kind is still 3 because the types were read.
TEST(ProbeSource, UnavailableValuesCountAsUnknown) {
    FakeDetector detector;
    detector.streams = std::vector<FakeStream>{
        {StreamMajorType::Video, 5.0, result::Fail, 25.0, result::False},
        {StreamMajorType::Audio, 0, result::Ok, 0, result::Ok, 2, result::Fail},
    };
    const auto state = Probe(detector);
    EXPECT_EQ(state.SourceKind, 3);
    EXPECT_EQ(state.ClipDuration, 0.0); // a failed length request gives no length
    EXPECT_EQ(state.SourceChannels, 0);
    EXPECT_EQ(MovieFrameRate, 0.0); // only an answer of exactly 0 (success) counts
}

// The second video's failed rate overwrites the first's 25, and the second audio's 1 channel
// overwrites 6.
TEST(ProbeSource, TheLastStreamOfAKindWins) {
    FakeDetector detector;
    detector.streams = std::vector<FakeStream>{
        {StreamMajorType::Video, 1, result::Ok, 25.0},
        {StreamMajorType::Audio, 1, result::Ok, 0, result::Ok, 6},
        {StreamMajorType::Video, 1, result::Ok, 0, result::Fail},
        {StreamMajorType::Audio, 1, result::Ok, 0, result::Ok, 1},
    };
    const auto state = Probe(detector);
    EXPECT_EQ(state.SourceChannels, 1);
    EXPECT_EQ(MovieFrameRate, 0.0);
}

// The failed count leaves no streams to read, so the kind of 2 comes only from the .vob name.
TEST(ProbeSource, AStreamCountThatCannotBeHadMeansNoStreams) {
    FakeDetector detector;
    detector.countResult = result::UnknownFileType;
    const auto state = Probe(detector, "/m/garbage.vob");
    EXPECT_EQ(state.SourceKind, 2);
    EXPECT_EQ(state.ClipDuration, 0.0);
    EXPECT_EQ(state.SourceChannels, 0);
    EXPECT_EQ(MovieFrameRate, 0.0);
}

} // namespace
