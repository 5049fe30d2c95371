#include "platform/engine/render_worker.h"

#include "platform/encoders/video_compressor.h"
#include "platform/encoders/video_encoder.h"
#include "platform/engine/audio_clip_reader.h"
#include "platform/engine/avi_output.h"
#include "platform/engine/picture_graph.h"
#include "platform/engine/picture_survey.h"
#include "platform/engine/render_engine.h"
#include "platform/engine/video_clip_reader.h"
#include "platform/registry/registry_store.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

namespace {

// The tallest screen for which an interlaced source gives one field, scaled, instead of being
// deinterlaced.
constexpr int kOneFieldMaxHeight = 288;

// A source whose stream stops this much before where its header says it ends is treated as
// damaged rather than silently padded. Header lengths of real files are often a little off.
double TruncationSlack(const PlanClip& clip) {
    return std::max(1.0, 0.1 * (clip.mediaStop - clip.mediaStart));
}

// The output frame rate as a fraction the MPEG-4 time code can carry (at most 65535 ticks per
// second): whole and NTSC-style rates exactly, others as closely as that allows.
AVRational FrameRateOf(double fps) {
    for (int base : {1, 2, 4, 1001}) {
        int num = base == 1001 ? 1000 : base;
        double units = fps * base / num;
        if (std::fabs(units - std::round(units)) < 1e-4 * units) {
            AVRational r{static_cast<int>(std::lround(units)) * num, base};
            av_reduce(&r.num, &r.den, r.num, r.den, 65535);
            return r;
        }
    }
    AVRational r{};
    av_reduce(&r.num, &r.den, std::llround(fps * 1000), 1000, 65535);
    return r;
}

const PlanClip* ClipAt(const PlanGroup& group, double t, int* index) {
    for (size_t i = 0; i < group.clips.size(); ++i) {
        const PlanClip& c = group.clips[i];
        if (t >= c.start && t < c.stop) {
            *index = static_cast<int>(i);
            return &c;
        }
    }
    return nullptr;
}

// Which picture a frame of the output shows. The reading thread only decides; the encoding
// thread fits the picture into the frame, which keeps the reading thread free to feed the
// decoder (on two cores the decoder's threads otherwise wait for it).
struct PictureOrder {
    enum class Kind { None, Black, Source, Again };
    Kind kind = Kind::None; // None: a sound-only render
    av::Frame source;       // Source: a reference to the decoded picture, not a copy
    AVRational sampleAspect{1, 1};
    double mediaTime = 0; // Source: its time in the source
    int clip = -1;        // Source: the clip it belongs to, by index in the group
};

// One step of the output as a reading thread hands it over: the picture of one frame, or the
// sound that goes with it.
struct Step {
    PictureOrder picture;
    std::vector<std::int16_t> sound;
};

// A bounded hand-over between the reading and the encoding thread.
class StepQueue {
public:
    StepQueue(std::atomic<bool>& cancel, size_t capacity)
        : m_cancel(cancel), m_capacity(capacity) {}

    bool Push(Step step) {
        std::unique_lock lock(m_mutex);
        m_cv.wait(lock, [&] { return m_steps.size() < m_capacity || m_cancel.load() || m_closed; });
        if (m_cancel.load() || m_closed) {
            return false;
        }
        m_steps.push_back(std::move(step));
        m_cv.notify_all();
        return true;
    }
    // False once the queue is closed and empty, or cancelled.
    bool Pop(Step& step) {
        std::unique_lock lock(m_mutex);
        m_cv.wait(lock, [&] { return !m_steps.empty() || m_done || m_cancel.load(); });
        if (m_cancel.load() || m_steps.empty()) {
            return false;
        }
        step = std::move(m_steps.front());
        m_steps.pop_front();
        m_cv.notify_all();
        return true;
    }
    void Finish() { // the producer has no more steps
        std::lock_guard lock(m_mutex);
        m_done = true;
        m_cv.notify_all();
    }
    void Close() { // the consumer gave up
        std::lock_guard lock(m_mutex);
        m_closed = true;
        m_cv.notify_all();
    }
    void Wake() {
        std::lock_guard lock(m_mutex);
        m_cv.notify_all();
    }

private:
    std::atomic<bool>& m_cancel;
    const size_t m_capacity;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::deque<Step> m_steps;
    bool m_done = false, m_closed = false;
};

class Render {
public:
    Render(const RenderPlan& plan, RenderProgress& progress)
        : m_plan(plan), m_progress(progress), m_pictures(m_cancel, kPictureSteps),
          m_sounds(m_cancel, kSoundSteps) {}

    long Run(std::string& error);

private:
    ResultCode Prepare(std::string& error);
    ResultCode ChainOf(const PlanClip& clip, int width, int height, PictureChain& chain,
                       std::string& error);
    // The steps of the output one after another: their pictures, or their sound.
    void ProducePictures();
    void ProduceSound();
    // Hands one step over; false when the render is to end.
    bool Hand(StepQueue& queue, ResultCode rc, const std::string& error, Step step);
    void Consume();
    ResultCode OrderPicture(std::int64_t k, PictureOrder& order, std::string& error);
    // Encoding thread: hands an ordered source picture to the picture graph.
    ResultCode Feed(PictureOrder& order, std::string& error);
    // The picture a step shows once the graph has given what it was fed before: null when the
    // step waits for the graph, or (with graphDone) when out of memory.
    const AVFrame* PictureFor(const PictureOrder& order, bool graphDone, bool* waiting);
    ResultCode EncodeStep(const Step& step, const AVFrame* picture, std::int64_t& frames,
                          std::vector<EncodedChunk>& chunks, std::string& error);
    ResultCode MakeSound(std::int64_t from, std::int64_t to, std::vector<std::int16_t>& out,
                         std::string& error);
    ResultCode WriteChunks(std::vector<EncodedChunk>& chunks, std::string& error);
    ResultCode WriteSound(bool toTheEnd, std::string& error);
    void Fail(ResultCode rc, const std::string& error);
    bool OverBudget(std::int64_t framesSoFar) const;
    bool Stopping() const { return m_progress.stop.load() || m_cancel.load(); }
    // Where step k of the output ends on the time line.
    double StepEnd(std::int64_t k) const {
        return std::min(m_plan.duration, (k + 1) * m_stepSeconds);
    }
    void WakeQueues() {
        m_pictures.Wake();
        m_sounds.Wake();
    }
    void CloseQueues() {
        m_pictures.Close();
        m_sounds.Close();
    }

    const RenderPlan& m_plan;
    RenderProgress& m_progress;
    std::atomic<bool> m_cancel{false}; // an error on either thread
    // Pictures and sound are read on threads of their own, each a step ahead into its queue:
    // decoded pictures are large, so few of them wait; sound steps are small and many may.
    static constexpr size_t kPictureSteps = 6;
    static constexpr size_t kSoundSteps = 64;
    StepQueue m_pictures;
    StepQueue m_sounds;

    const PlanGroup* m_video = nullptr;
    const PlanGroup* m_audio = nullptr;
    AVRational m_frameRate{25, 1};
    double m_stepSeconds = 0.1;
    std::int64_t m_steps = 0;
    std::int64_t m_totalSamples = 0;
    int m_rate = 0, m_channels = 0;

    std::unique_ptr<VideoEncoder> m_encoder;
    AviOutput m_output;
    std::int64_t m_chunksWritten = 0;
    std::int64_t m_videoBytes = 0; // encoded picture data written so far
    std::int64_t m_repeatedFrames = 0;
    // Reading thread: the source picture ordered last, by clip and frame number. A picture
    // shown for several frames (a source slower than the output) is fitted once and shown again.
    int m_lastOrderedClip = -1;
    std::int64_t m_lastOrderedFrame = -1;
    // Encoding thread: the picture graph, built per clip from its chain, and the fitted pictures.
    // The encoders only read them, so a picture shown again and every black frame are handed
    // over as they are.
    PictureGraph m_graph;
    std::vector<PictureChain> m_chains; // by clip of the video group
    av::Frame m_lastPicture;
    av::Frame m_black;
    // Sound not yet written: it goes out a second at a time, so that the file holds one sound
    // chunk per second rather than one per frame.
    std::vector<std::int16_t> m_pendingSound;
    std::map<int, std::unique_ptr<VideoClipReader>> m_videoReaders;
    std::map<int, std::unique_ptr<AudioClipReader>> m_audioReaders;

    std::mutex m_errorMutex;
    std::string m_error;
    ResultCode m_errorCode = result::Ok;
};

void Render::Fail(ResultCode rc, const std::string& error) {
    {
        std::lock_guard lock(m_errorMutex);
        if (m_errorCode == result::Ok) {
            m_errorCode = rc;
            m_error = error;
        }
    }
    m_cancel = true;
    WakeQueues();
}

// The chain of a clip's pictures, with what its steps' `Auto` means for its source.
ResultCode Render::ChainOf(const PlanClip& clip, int width, int height, PictureChain& chain,
                           std::string& error) {
    chain.width = width;
    chain.height = height;
    chain.stretchMode = clip.stretchMode;
    if (!clip.hasStream || Stopping()) {
        return result::Ok;
    }
    // Subtitles asked for and not found fail the render: a film without them may be no use.
    ResultCode rc = FindSubtitleTrack(clip.steps.subtitles, clip.path, chain.subtitles, error);
    if (result::Failed(rc)) {
        return rc;
    }
    // A look that fails (or is stopped) leaves the picture as it is: the render then reads the
    // source itself and tells what is wrong with it.
    std::string ignored;
    bool interlaced = clip.steps.deinterlace == DeinterlaceMode::On;
    if (clip.steps.deinterlace == DeinterlaceMode::Auto) {
        SurveyInterlace(clip.path, clip.mediaStart, &m_progress.stop, &interlaced, ignored);
    }
    if (interlaced) {
        // On a small screen one field has all the lines the frame can show: taking it alone
        // is as sharp as deinterlacing where the picture moves, and costs less than scaling
        // the whole frame. A taller screen gets the motion-adaptive deinterlacer.
        chain.deinterlacer =
            height <= kOneFieldMaxHeight ? Deinterlacer::OneField : Deinterlacer::Motion;
    }
    if (clip.steps.crop == BarCropMode::Auto) {
        SurveyBars(clip.path, clip.mediaStart, clip.mediaStop, &m_progress.stop, &chain.bars,
                   ignored);
    }
    return result::Ok;
}

ResultCode Render::Prepare(std::string& error) {
    for (const PlanGroup& g : m_plan.groups) {
        if (!g.rendered) {
            continue;
        }
        if (g.major == MajorType::Video && m_video == nullptr) {
            m_video = &g;
        } else if (g.major == MajorType::Audio && m_audio == nullptr) {
            m_audio = &g;
        }
        for (const PlanClip& c : g.clips) {
            if (result::Failed(c.probeResult)) {
                error = "Cannot read the source " + c.path + ": " + result::Text(c.probeResult);
                return c.probeResult;
            }
            const SourceInfo& s = c.source;
            double slack = std::max(1.0, 0.1 * s.videoEnd);
            if (s.hasVideo && s.statedVideoEnd > s.videoEnd + slack &&
                c.requestedMediaStop > s.videoEnd + slack) {
                error = "The source " + c.path + " is cut short: its pictures end at " +
                        std::to_string(s.videoEnd) + " s of the " +
                        std::to_string(s.statedVideoEnd) + " s its header states";
                return result::InvalidFileFormat;
            }
        }
    }
    if (m_video == nullptr && m_audio == nullptr) {
        error = "Nothing to render";
        return result::NotConnected;
    }
    // A stretch that starts at or after the end of its source has not a single frame; an
    // encoder must never be flushed without having had one.
    if (!(m_plan.duration > 0)) {
        error = "Nothing to render: the stretch lies beyond the end of the source";
        return result::InvalidArgument;
    }
    ResultCode rc = m_output.Create(m_plan.outputPath, error);
    if (result::Failed(rc)) {
        return rc;
    }
    if (m_video != nullptr) {
        const VideoInfo& v = m_video->type.video;
        if (v.width <= 0 || v.height <= 0 || v.width % 2 != 0 || v.height % 2 != 0) {
            error = "The frame size " + std::to_string(v.width) + "x" + std::to_string(v.height) +
                    " cannot be encoded (width and height must be even)";
            return result::InvalidArgument;
        }
        m_frameRate = FrameRateOf(m_video->fps);
        m_stepSeconds = 1.0 / av_q2d(m_frameRate);
        m_encoder =
            CreateVideoEncoder(*m_video->compressor, registry::RegistryStore::CurrentUser());
        EncoderSetup setup;
        setup.width = v.width;
        setup.height = v.height;
        setup.frameRate = m_frameRate;
        rc = m_encoder->Open(setup, error);
        if (result::Failed(rc)) {
            return rc;
        }
        for (const PlanClip& c : m_video->clips) {
            PictureChain chain;
            rc = ChainOf(c, v.width, v.height, chain, error);
            if (result::Failed(rc)) {
                return rc;
            }
            m_chains.push_back(chain);
        }
        m_output.AddVideo(v.width, v.height, m_frameRate, m_encoder->FourCC(),
                          m_encoder->BitRate());
    }
    if (m_audio != nullptr) {
        const WaveFormat& w = m_audio->type.wave;
        m_rate = static_cast<int>(w.samplesPerSec);
        m_channels = w.channels;
        m_totalSamples = std::llround(m_plan.duration * m_rate);
        m_output.AddAudio(m_rate, m_channels);
    }
    m_steps = std::max<std::int64_t>(
        1, static_cast<std::int64_t>(std::ceil(m_plan.duration / m_stepSeconds - 1e-6)));
    return m_output.Begin(error);
}

ResultCode Render::OrderPicture(std::int64_t k, PictureOrder& order, std::string& error) {
    double t = k * m_stepSeconds;
    int index = -1;
    const PlanClip* clip = ClipAt(*m_video, t, &index);
    if (clip == nullptr || !clip->hasStream) {
        order.kind = PictureOrder::Kind::Black;
        return result::Ok;
    }
    auto& reader = m_videoReaders[index];
    if (!reader) {
        m_videoReaders.clear(); // clips follow one another: the previous one is done
        m_lastOrderedClip = -1;
        auto fresh = std::make_unique<VideoClipReader>();
        const OutputPictures output{m_video->type.video.width, m_video->type.video.height,
                                    av_q2d(m_frameRate)};
        ResultCode rc = fresh->Open(clip->path, clip->mediaStart, &m_progress.stop, error, output);
        if (result::Failed(rc)) {
            return rc;
        }
        double first = clip->MediaTimeAt(t);
        fresh->SetRequestGrid(first, clip->MediaTimeAt(t + m_stepSeconds) - first);
        m_videoReaders[index] = std::move(fresh);
    }
    VideoClipReader& r = *m_videoReaders[index];
    double mediaTime = clip->MediaTimeAt(t);
    const AVFrame* frame = nullptr;
    ResultCode rc = r.FrameAt(mediaTime, &frame, error);
    if (result::Failed(rc)) {
        return rc;
    }
    if (frame == nullptr) {
        if (clip->streamEndStated && mediaTime < clip->mediaStop - TruncationSlack(*clip)) {
            error = "The video of " + clip->path + " ends at about " + std::to_string(mediaTime) +
                    " s, before its stated length (damaged file?)";
            return result::InvalidFileFormat;
        }
        order.kind = PictureOrder::Kind::Again; // the stream has ended: its last picture stays
        return result::Ok;
    }
    if (index == m_lastOrderedClip && r.FrameNumber() == m_lastOrderedFrame) {
        order.kind = PictureOrder::Kind::Again;
        return result::Ok;
    }
    order.source.reset(av_frame_alloc());
    if (!order.source || av_frame_ref(order.source.get(), frame) < 0) {
        error = "Cannot keep the decoded picture";
        return result::OutOfMemory;
    }
    order.kind = PictureOrder::Kind::Source;
    order.sampleAspect = r.SampleAspect();
    order.mediaTime = mediaTime;
    order.clip = index;
    m_lastOrderedClip = index;
    m_lastOrderedFrame = r.FrameNumber();
    return result::Ok;
}

ResultCode Render::Feed(PictureOrder& order, std::string& error) {
    if (order.kind != PictureOrder::Kind::Source) {
        return result::Ok;
    }
    ResultCode rc = m_graph.SetChain(m_chains.at(static_cast<size_t>(order.clip)), error);
    if (result::Succeeded(rc)) {
        rc = m_graph.Push(*order.source, order.sampleAspect, order.mediaTime, error);
    }
    order.source.reset(); // the graph keeps its own reference as long as it needs it
    return rc;
}

const AVFrame* Render::PictureFor(const PictureOrder& order, bool graphDone, bool* waiting) {
    *waiting = false;
    if (order.kind == PictureOrder::Kind::None) {
        return nullptr; // a sound-only render
    }
    if (order.kind == PictureOrder::Kind::Source) {
        av::Frame fitted = m_graph.Pull();
        if (fitted) {
            m_lastPicture = std::move(fitted);
            return m_lastPicture.get();
        }
        if (!m_graph.DrawError().empty()) {
            return nullptr;
        }
        if (!graphDone) {
            *waiting = true;
            return nullptr;
        }
        // The graph gave nothing for it: the picture before stays.
    }
    if (order.kind != PictureOrder::Kind::Black && m_lastPicture) {
        return m_lastPicture.get();
    }
    if (!m_black) {
        const VideoInfo& v = m_video->type.video;
        m_black = BlackPicture(v.width, v.height); // nothing shown yet: black
    }
    return m_black.get();
}

ResultCode Render::MakeSound(std::int64_t from, std::int64_t to, std::vector<std::int16_t>& out,
                             std::string& error) {
    out.assign(static_cast<size_t>(std::max<std::int64_t>(0, to - from)) * m_channels, 0);
    std::int64_t s = from;
    while (s < to) {
        double t = s / double(m_rate);
        int index = -1;
        const PlanClip* clip = ClipAt(*m_audio, t, &index);
        if (clip == nullptr) {
            // Silence up to the next clip's start (or the end of this step).
            std::int64_t next = to;
            for (const PlanClip& c : m_audio->clips) {
                std::int64_t cs = std::llround(c.start * m_rate);
                if (cs > s && cs < next) {
                    next = cs;
                }
            }
            s = next;
            continue;
        }
        std::int64_t clipEnd = std::min<std::int64_t>(to, std::llround(clip->stop * m_rate));
        if (clipEnd <= s) {
            clipEnd = s + 1;
        }
        if (!clip->hasStream) {
            s = clipEnd; // a source without sound: silence for the clip's length
            continue;
        }
        auto& reader = m_audioReaders[index];
        if (!reader) {
            m_audioReaders.clear();
            auto fresh = std::make_unique<AudioClipReader>();
            // A clip that starts between two samples starts its sound that much later in the
            // source, so the sound keeps its place against the picture.
            double lead = t - clip->start;
            ResultCode rc =
                fresh->Open(clip->path, clip->stream, clip->mediaStart + std::max(0.0, lead),
                            m_rate, m_channels, &m_progress.stop, error);
            if (result::Failed(rc)) {
                return rc;
            }
            m_audioReaders[index] = std::move(fresh);
        }
        AudioClipReader& r = *m_audioReaders[index];
        int want = static_cast<int>(clipEnd - s);
        int got = 0;
        ResultCode rc = r.Read(out.data() + (s - from) * m_channels, want, &got, error);
        if (result::Failed(rc)) {
            return rc;
        }
        if (got < want && clip->streamEndStated &&
            r.MediaTimeReached() < clip->mediaStop - TruncationSlack(*clip)) {
            error = "The sound of " + clip->path + " ends at about " +
                    std::to_string(r.MediaTimeReached()) +
                    " s, before its stated length (damaged file?)";
            return result::InvalidFileFormat;
        }
        s = clipEnd; // what the source could not give stays silent
    }
    return result::Ok;
}

bool Render::Hand(StepQueue& queue, ResultCode rc, const std::string& error, Step step) {
    if (rc == result::Abort && m_progress.stop.load()) {
        return false; // a stop interrupted a read
    }
    if (result::Failed(rc)) {
        Fail(rc, error);
        return false;
    }
    return queue.Push(std::move(step));
}

void Render::ProducePictures() {
    std::string error;
    for (std::int64_t k = 0; k < m_steps && !Stopping(); ++k) {
        Step step;
        ResultCode rc = OrderPicture(k, step.picture, error);
        if (!Hand(m_pictures, rc, error, std::move(step))) {
            break;
        }
    }
    m_videoReaders.clear();
    m_pictures.Finish();
}

void Render::ProduceSound() {
    std::string error;
    for (std::int64_t k = 0; k < m_steps && !Stopping(); ++k) {
        Step step;
        std::int64_t from =
            std::min<std::int64_t>(m_totalSamples, std::llround(k * m_stepSeconds * m_rate));
        std::int64_t to = k + 1 == m_steps
                              ? m_totalSamples
                              : std::min<std::int64_t>(
                                    m_totalSamples, std::llround((k + 1) * m_stepSeconds * m_rate));
        ResultCode rc = MakeSound(from, to, step.sound, error);
        if (!Hand(m_sounds, rc, error, std::move(step))) {
            break;
        }
    }
    m_audioReaders.clear();
    m_sounds.Finish();
}

ResultCode Render::WriteChunks(std::vector<EncodedChunk>& chunks, std::string& error) {
    for (EncodedChunk& c : chunks) {
        ResultCode rc = m_output.WriteVideo(c.data.data(), c.data.size(), c.keyFrame, error);
        if (result::Failed(rc)) {
            return rc;
        }
        ++m_chunksWritten;
        m_videoBytes += static_cast<std::int64_t>(c.data.size());
    }
    chunks.clear();
    return result::Ok;
}

ResultCode Render::WriteSound(bool toTheEnd, std::string& error) {
    const size_t second = static_cast<size_t>(m_rate) * m_channels;
    size_t done = 0;
    while (m_pendingSound.size() - done >= second || (toTheEnd && m_pendingSound.size() > done)) {
        size_t values = std::min(second, m_pendingSound.size() - done);
        ResultCode rc = m_output.WriteAudio(m_pendingSound.data() + done,
                                            static_cast<int>(values / m_channels), error);
        if (result::Failed(rc)) {
            return rc;
        }
        if (m_progress.soundTap) {
            // A closed tap means the render is being stopped: the chunk is not needed then.
            m_progress.soundTap->Put(m_pendingSound.data() + done, values);
        }
        done += values;
    }
    m_pendingSound.erase(m_pendingSound.begin(),
                         m_pendingSound.begin() + static_cast<std::ptrdiff_t>(done));
    return result::Ok;
}

bool Render::OverBudget(std::int64_t framesSoFar) const {
    // One second of the bit rate as slack, so that ordinary rate-control swings (a key frame, a
    // scene change) never trigger it.
    double bytesPerSecond = m_encoder->BitRate() / 8.0;
    double allowed = bytesPerSecond * (framesSoFar * m_stepSeconds + 1.0);
    return static_cast<double>(m_videoBytes) > allowed;
}

ResultCode Render::EncodeStep(const Step& step, const AVFrame* picture, std::int64_t& frames,
                              std::vector<EncodedChunk>& chunks, std::string& error) {
    ResultCode rc = result::Ok;
    if (step.picture.kind != PictureOrder::Kind::None) {
        // Fitted even when the budget keeps it from being encoded: a later frame may show it
        // again.
        if (picture == nullptr) {
            error = m_graph.DrawError().empty() ? "Cannot scale the picture" : m_graph.DrawError();
            rc = result::OutOfMemory;
        } else if (m_videoBytes > 0 && OverBudget(frames)) {
            // The encoder cannot get down to its bit rate (its coarsest quantiser is still too
            // fine for the picture): the previous picture stays for this frame, until the file is
            // back within its budget. An empty chunk is how AVI says so; players show the last
            // picture again. Giving the encoder the same picture instead still costs hundreds of
            // bytes a frame on a noisy source, as it keeps refining its coarse copy, and that
            // alone can eat the whole budget. Time is kept: the picture just moves less often.
            std::vector<EncodedChunk> repeat(1);
            rc = WriteChunks(repeat, error);
            ++m_repeatedFrames;
        } else {
            rc = m_encoder->Encode(*picture, chunks, error);
            if (result::Succeeded(rc)) {
                rc = WriteChunks(chunks, error);
            }
        }
        ++frames;
    }
    const std::vector<std::int16_t>& sound = step.sound;
    if (result::Succeeded(rc) && !sound.empty()) {
        m_pendingSound.insert(m_pendingSound.end(), sound.begin(), sound.end());
        rc = WriteSound(false, error);
    }
    return rc;
}

void Render::Consume() {
    std::string error;
    std::vector<EncodedChunk> chunks;
    std::int64_t frames = 0;
    std::int64_t k = 0; // steps written
    // Steps taken in, in order; the first ones may wait for their picture to leave the graph,
    // which holds some back (a deinterlacer looks one picture ahead).
    std::deque<Step> waiting;
    bool inputDone = false;
    while (!Stopping()) {
        ResultCode rc = result::Ok;
        Step pictureStep, soundStep;
        if ((m_video != nullptr && !m_pictures.Pop(pictureStep)) ||
            (m_audio != nullptr && !m_sounds.Pop(soundStep))) {
            if (Stopping()) {
                break;
            }
            inputDone = true;
            rc = m_graph.Finish(error);
        } else {
            pictureStep.sound = std::move(soundStep.sound);
            rc = Feed(pictureStep.picture, error);
            waiting.push_back(std::move(pictureStep));
        }
        while (result::Succeeded(rc) && !waiting.empty()) {
            bool later = false;
            const AVFrame* picture = PictureFor(waiting.front().picture, inputDone, &later);
            if (later) {
                break;
            }
            rc = EncodeStep(waiting.front(), picture, frames, chunks, error);
            waiting.pop_front();
            if (result::Succeeded(rc)) {
                m_progress.position = static_cast<std::int64_t>(std::llround(StepEnd(k) * 1e7));
                ++k;
            }
        }
        if (result::Failed(rc)) {
            Fail(rc, error);
            CloseQueues();
            return;
        }
        if (inputDone) {
            break;
        }
    }
    if (Stopping()) {
        CloseQueues();
        return;
    }
    ResultCode rc = result::Ok;
    if (m_encoder && frames > 0) {
        rc = m_encoder->Flush(chunks, error);
        // One chunk per frame, whatever the encoder held back: players count chunks as time.
        while (result::Succeeded(rc) &&
               m_chunksWritten + static_cast<std::int64_t>(chunks.size()) > frames &&
               !chunks.empty() && chunks.back().data.empty()) {
            chunks.pop_back();
        }
        if (result::Succeeded(rc)) {
            rc = WriteChunks(chunks, error);
        }
        while (result::Succeeded(rc) && m_chunksWritten < frames) {
            std::vector<EncodedChunk> empty(1);
            rc = WriteChunks(empty, error);
        }
    }
    if (result::Succeeded(rc) && m_audio != nullptr) {
        rc = WriteSound(true, error); // the last, shorter second
    }
    if (result::Succeeded(rc)) {
        rc = m_output.Finish(error);
    }
    if (result::Failed(rc)) {
        Fail(rc, error);
        return;
    }
    m_progress.position = static_cast<std::int64_t>(std::llround(m_plan.duration * 1e7));
}

long Render::Run(std::string& error) {
    ResultCode rc = Prepare(error);
    if (result::Failed(rc)) {
        return EC_ERRORABORT;
    }
    std::thread pictures, sound;
    if (m_video != nullptr) {
        pictures = std::thread([this] { ProducePictures(); });
    }
    if (m_audio != nullptr) {
        sound = std::thread([this] { ProduceSound(); });
    }
    Consume();
    m_cancel = m_cancel.load() || m_progress.stop.load();
    WakeQueues();
    for (std::thread* t : {&pictures, &sound}) {
        if (t->joinable()) {
            t->join();
        }
    }
    if (m_errorCode != result::Ok) {
        error = m_error;
        return EC_ERRORABORT;
    }
    return m_progress.stop.load() ? EC_USERABORT : EC_COMPLETE;
}

} // namespace

long RunRender(const RenderPlan& plan, RenderProgress& progress, std::string& error) {
    long code = EC_ERRORABORT;
    try {
        Render render(plan, progress);
        code = render.Run(error);
    } catch (const std::exception& e) {
        error = std::string("The render failed: ") + e.what();
    }
    if (progress.soundTap) {
        progress.soundTap->Close();
    }
    return code;
}
