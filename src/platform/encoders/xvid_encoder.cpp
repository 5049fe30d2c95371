// The XviD encoder over libxvidcore, configured from the "\Software\GNU\XviD" profile with
// single-pass rate control at the profile's bit rate.

#include "platform/encoders/xvid_encoder.h"

#include "platform/encoders/encoder_profile.h"

#include <xvid.h>

#include <algorithm>
#include <mutex>

namespace {

// unique_ptr calls this only for a non-null handle, so a failed or never-run Open destroys
// nothing.
struct XvidHandleDeleter {
    void operator()(void* handle) const { xvid_encore(handle, XVID_ENC_DESTROY, nullptr, nullptr); }
};
using XvidHandle = std::unique_ptr<void, XvidHandleDeleter>;

// Motion search and VOP presets by the profile's "motion_search" (0..6), as XviD's own
// configuration dialog maps them.
constexpr int kMotionPresets[] = {
    0,
    XVID_ME_ADVANCEDDIAMOND16,
    XVID_ME_ADVANCEDDIAMOND16 | XVID_ME_HALFPELREFINE16,
    XVID_ME_ADVANCEDDIAMOND16 | XVID_ME_HALFPELREFINE16 | XVID_ME_ADVANCEDDIAMOND8 |
        XVID_ME_HALFPELREFINE8,
    XVID_ME_ADVANCEDDIAMOND16 | XVID_ME_HALFPELREFINE16 | XVID_ME_ADVANCEDDIAMOND8 |
        XVID_ME_HALFPELREFINE8,
    XVID_ME_ADVANCEDDIAMOND16 | XVID_ME_HALFPELREFINE16 | XVID_ME_ADVANCEDDIAMOND8 |
        XVID_ME_HALFPELREFINE8,
    XVID_ME_ADVANCEDDIAMOND16 | XVID_ME_HALFPELREFINE16 | XVID_ME_EXTSEARCH16 |
        XVID_ME_ADVANCEDDIAMOND8 | XVID_ME_HALFPELREFINE8 | XVID_ME_EXTSEARCH8,
};
// Indexed by the same clamped motion_search value as kMotionPresets, so both tables need seven
// entries.
constexpr int kVopPresets[] = {
    0,
    0,
    XVID_VOP_HALFPEL,
    XVID_VOP_HALFPEL | XVID_VOP_INTER4V,
    XVID_VOP_HALFPEL | XVID_VOP_INTER4V,
    XVID_VOP_HALFPEL | XVID_VOP_INTER4V,
    XVID_VOP_HALFPEL | XVID_VOP_INTER4V,
};

// XviD's global init runs once per process, before any encoder is created; call_once keeps
// concurrent Opens from racing it.
void InitXvidOnce() {
    static std::once_flag once;
    std::call_once(once, [] {
        xvid_gbl_init_t init{};
        init.version = XVID_VERSION;
        xvid_global(nullptr, XVID_GBL_INIT, &init, nullptr);
    });
}

// Bounds v to [lo, hi], e.g. Clamp(40, 1, 31) gives 31; when lo exceeds hi the result is lo.
int Clamp(int v, int lo, int hi) {
    return std::max(lo, std::min(hi, v));
}

// Open creates the XviD handle from the profile; Encode and Flush drive it frame by frame and need
// a successful Open first.
class XvidEncoder : public VideoEncoder {
public:
    // The profile takes the handed-over bit rate, if any, in place of its stored bitrate.
    XvidEncoder(const registry::RegistryStore& store, std::optional<std::int32_t> bitRate)
        : m_profile(store, EncoderKind::Xvid, bitRate) {}

    ResultCode Open(const EncoderSetup& setup, std::string& error) override {
        InitXvidOnce();
        m_setup = setup;
        const EncoderProfile& p = m_profile;
        // The profile holds kbit/s and the encoder wants bit/s, e.g. 900 becomes 900000; the cap
        // of 100000 kbit/s keeps the product within the int given to the plugin below.
        m_bitRate = static_cast<std::int64_t>(Clamp(p.Int("bitrate"), 1, 100000)) * 1000;

        // Every field is zeroed so a second Open starts only from the profile.
        m_single = xvid_plugin_single_t{};
        m_single.version = XVID_VERSION;
        m_single.bitrate = static_cast<int>(m_bitRate);
        m_single.reaction_delay_factor = Clamp(p.Int("rc_reaction_delay_factor"), 0, 100);
        m_single.averaging_period = Clamp(p.Int("rc_averaging_period"), 0, 10000);
        m_single.buffer = Clamp(p.Int("rc_buffer"), 0, 10000);
        m_plugins.clear();
        // The plugin entry points at the member m_single, which lives as long as this encoder.
        m_plugins.push_back({xvid_plugin_single, &m_single});
        if (p.DWord("lum_masking") != 0) {
            m_plugins.push_back({xvid_plugin_lumimasking, nullptr});
        }

        xvid_enc_create_t create{};
        create.version = XVID_VERSION;
        create.width = setup.width;
        create.height = setup.height;
        // The frame rate goes over as numerator and denominator, e.g. 30000/1001 gives fbase 30000
        // and fincr 1001.
        create.fbase = setup.frameRate.num;
        create.fincr = setup.frameRate.den;
        create.num_plugins = static_cast<int>(m_plugins.size());
        create.plugins = m_plugins.data();
        // No threads of its own: the render already decodes on other threads while this one
        // encodes, and XviD's threads mostly spin on a two-core machine.
        create.num_threads = 0;
        // B-frames only when use_bvop is set; max_bframes alone has no effect.
        create.max_bframes = p.DWord("use_bvop") != 0 ? Clamp(p.Int("max_bframes"), 0, 4) : 0;
        create.bquant_ratio = Clamp(p.Int("bquant_ratio"), 0, 1000);
        create.bquant_offset = Clamp(p.Int("bquant_offset"), -1000, 1000);
        // The profile's "packed" switch is not followed: packed B-frames in AVI are a relic of
        // decoders that could not reorder, and modern readers mistime them. Chunks go out in
        // decode order, one per frame.
        if (p.DWord("closed_gov") != 0) {
            create.global |= XVID_GLOBAL_CLOSED_GOP;
        }
        // At least 1, so a zero or negative profile value still gives a valid interval.
        create.max_key_interval = Clamp(p.Int("max_key_interval"), 1, 10000);
        create.frame_drop_ratio = Clamp(p.Int("frame_drop_ratio"), 0, 100);
        const char* minNames[3] = {"min_iquant", "min_pquant", "min_bquant"};
        const char* maxNames[3] = {"max_iquant", "max_pquant", "max_bquant"};
        for (int i = 0; i < 3; ++i) {
            create.min_quant[i] = Clamp(p.Int(minNames[i]), 1, 31);
            // The maximum is clamped up to the minimum, e.g. min 5 and max 2 become 5 and 5.
            create.max_quant[i] = Clamp(p.Int(maxNames[i]), create.min_quant[i], 31);
        }
        int rc = xvid_encore(nullptr, XVID_ENC_CREATE, &create, nullptr);
        // Either a negative code or a missing handle counts as failure; m_handle is then left as
        // it was.
        if (rc < 0 || create.handle == nullptr) {
            error = "The XviD encoder refused its settings (error " + std::to_string(rc) + ")";
            return result::InvalidArgument;
        }
        m_handle.reset(create.handle);
        // Kept for Flush, which uses it to bound its draining calls.
        m_maxBFrames = create.max_bframes;

        // The per-frame flags are rebuilt from zero on each Open and applied to every frame in
        // EncodeOne.
        m_volFlags = 0;
        if (p.DWord("quant_type") != 0) {
            m_volFlags |= XVID_VOL_MPEGQUANT;
        }
        if (p.DWord("qpel") != 0) {
            m_volFlags |= XVID_VOL_QUARTERPEL;
        }
        if (p.DWord("gmc") != 0) {
            m_volFlags |= XVID_VOL_GMC;
        }
        if (p.DWord("interlacing") != 0) {
            m_volFlags |= XVID_VOL_INTERLACING;
        }
        // One index picks both presets, e.g. 3 gives diamond search with half-pel refinement on
        // 16x16 and 8x8 blocks, plus half-pel and four-vector VOPs.
        int search = Clamp(p.Int("motion_search"), 0, 6);
        m_motion = kMotionPresets[search];
        m_vopFlags = kVopPresets[search];
        if (p.DWord("chromame") != 0) {
            m_motion |= XVID_ME_CHROMA_PVOP | XVID_ME_CHROMA_BVOP;
        }
        if (p.DWord("turbo") != 0) {
            m_motion |= XVID_ME_FASTREFINE16 | XVID_ME_FASTREFINE8 | XVID_ME_SKIP_DELTASEARCH |
                        XVID_ME_FAST_MODEINTERPOLATE | XVID_ME_BFRAME_EARLYSTOP;
        }
        // Quarter-pel vectors get their own refinement passes; this reads m_volFlags, so it must
        // follow the VOL checks above.
        if (m_volFlags & XVID_VOL_QUARTERPEL) {
            m_motion |= XVID_ME_QUARTERPELREFINE16 | XVID_ME_QUARTERPELREFINE8;
        }
        if (m_volFlags & XVID_VOL_GMC) {
            m_motion |= XVID_ME_GME_REFINE;
        }
        // Levels are cumulative: vhq 3 turns on rate-distortion mode decision and the level 2 and
        // 3 refinements, but not the extended search of level 4.
        int vhq = Clamp(p.Int("vhq_mode"), 0, 4);
        if (vhq > 0) {
            m_vopFlags |= XVID_VOP_MODEDECISION_RD;
        }
        if (vhq > 1) {
            m_motion |= XVID_ME_HALFPELREFINE16_RD | XVID_ME_QUARTERPELREFINE16_RD;
        }
        if (vhq > 2) {
            m_motion |= XVID_ME_HALFPELREFINE8_RD | XVID_ME_QUARTERPELREFINE8_RD |
                        XVID_ME_CHECKPREDICTION_RD;
        }
        if (vhq > 3) {
            m_motion |= XVID_ME_EXTSEARCH_RD;
        }
        if (p.DWord("trellis_quant") != 0) {
            m_vopFlags |= XVID_VOP_TRELLISQUANT;
        }
        if (p.DWord("cartoon_mode") != 0) {
            m_vopFlags |= XVID_VOP_CARTOON;
            m_motion |= XVID_ME_DETECT_STATIC_MOTION;
        }
        // Sized from the frame area on each Open; EncodeOne passes its whole size as the output
        // limit, e.g. 640x480 gives 1,908,736 bytes.
        m_buffer.resize(static_cast<size_t>(setup.width) * setup.height * 6 + 65536);
        return result::Ok;
    }

    ResultCode Encode(const AVFrame& frame, std::vector<EncodedChunk>& out,
                      std::string& error) override {
        return EncodeOne(&frame, out, error);
    }

    ResultCode Flush(std::vector<EncodedChunk>& out, std::string& error) override {
        // Each call without a picture gives back one held frame; a few more than the B-frame
        // delay is plenty.
        for (int i = 0; i < m_maxBFrames + 2; ++i) {
            // A call that adds no chunk, including the end signal, means nothing is held any more.
            size_t before = out.size();
            ResultCode rc = EncodeOne(nullptr, out, error);
            if (result::Failed(rc)) {
                return rc;
            }
            if (out.size() == before) {
                break;
            }
        }
        return result::Ok;
    }

    std::string FourCC() const override { return "XVID"; }
    std::int64_t BitRate() const override { return m_bitRate; }

private:
    // Encodes one frame, or drains one held frame when frame is null, appending at most one chunk.
    ResultCode EncodeOne(const AVFrame* frame, std::vector<EncodedChunk>& out, std::string& error) {
        xvid_enc_frame_t f{};
        f.version = XVID_VERSION;
        f.vol_flags = m_volFlags;
        f.vop_flags = m_vopFlags;
        f.motion = m_motion;
        f.type = XVID_TYPE_AUTO;
        // Type AUTO and quant 0 leave the frame type and quantizer to XviD and the single-pass
        // rate control.
        f.quant = 0;
        f.bitstream = m_buffer.data();
        f.length = static_cast<int>(m_buffer.size());
        if (frame != nullptr) {
            f.input.csp = XVID_CSP_PLANAR;
            for (int i = 0; i < 3; ++i) {
                // The AVFrame's own plane pointers and strides are passed as they are, so padded
                // linesizes work.
                f.input.plane[i] = frame->data[i];
                f.input.stride[i] = frame->linesize[i];
            }
        } else {
            // No input picture: asks XviD for the next held-back frame.
            f.input.csp = XVID_CSP_NULL;
        }
        xvid_enc_stats_t stats{};
        stats.version = XVID_VERSION;
        int size = xvid_encore(m_handle.get(), XVID_ENC_ENCODE, &f, &stats);
        // The end code counts as success only while draining; during normal encoding it falls
        // through to the failure below.
        if (frame == nullptr && size == XVID_ERR_END) {
            return result::Ok; // nothing held back any more
        }
        if (size < 0) {
            error = "The XviD encoder failed (error " + std::to_string(size) + ")";
            return result::Fail;
        }
        if (size == 0) {
            // A frame held back for B-frame ordering: its chunk comes later, in decode order.
            return result::Ok;
        }
        EncodedChunk chunk;
        // Copied out because the next call reuses m_buffer.
        chunk.data.assign(m_buffer.begin(), m_buffer.begin() + size);
        chunk.keyFrame = (f.out_flags & XVID_KEYFRAME) != 0;
        out.push_back(std::move(chunk));
        return result::Ok;
    }

    EncoderProfile m_profile;
    EncoderSetup m_setup;
    std::int64_t m_bitRate = 0;
    xvid_plugin_single_t m_single{};
    std::vector<xvid_enc_plugin_t> m_plugins;
    // Declared after m_single and m_plugins, so it is destroyed before them.
    XvidHandle m_handle;
    int m_maxBFrames = 0;
    int m_volFlags = 0, m_vopFlags = 0, m_motion = 0;
    std::vector<std::uint8_t> m_buffer;
};

} // namespace

// Only stores the profile; Open creates the XviD handle later.
std::unique_ptr<VideoEncoder> CreateXvidEncoder(const registry::RegistryStore& store,
                                                std::optional<std::int32_t> bitRate) {
    return std::make_unique<XvidEncoder>(store, bitRate);
}
