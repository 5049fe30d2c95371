#include "render_engine.h"

// Placeholder until the worker lands: connects and reports the duration, refuses to run.

#include <atomic>

namespace {
class Seeking : public IRenderPosition {
public:
    explicit Seeking(std::int64_t duration) : m_duration(duration) {}
    ResultCode GetDuration(std::int64_t& d) override {
        d = m_duration;
        return result::Ok;
    }
    ResultCode GetCurrentPosition(std::int64_t& p) override {
        p = m_position.load();
        return result::Ok;
    }

private:
    std::int64_t m_duration;
    std::atomic<std::int64_t> m_position{0};
};
} // namespace

struct RenderEngine::Impl {
    int groups = 0;
    std::shared_ptr<Seeking> seeking;
    std::int64_t duration = 0;
};

RenderEngine::RenderEngine() : m_impl(std::make_unique<Impl>()) {}
RenderEngine::~RenderEngine() = default;

ResultCode RenderEngine::ConnectFrontEnd(const Timeline& timeline) {
    if (timeline.GetGroupCount() == 0) {
        return result::InvalidArgument;
    }
    m_impl->groups = timeline.GetGroupCount();
    m_impl->duration = static_cast<std::int64_t>(timeline.GetDuration() * 1e7);
    m_impl->seeking = std::make_shared<Seeking>(m_impl->duration);
    return result::Ok;
}
int RenderEngine::GetGroupCount() const {
    return m_impl->groups;
}
ResultCode RenderEngine::SetOutputFileName(const std::string&) {
    return result::Ok;
}
ResultCode RenderEngine::RenderGroup(int, std::shared_ptr<VideoCompressor>) {
    return result::Ok;
}
std::shared_ptr<IRenderPosition> RenderEngine::GetSeeking() const {
    return m_impl->seeking;
}
std::int64_t RenderEngine::GetDuration() const {
    return m_impl->duration;
}
ResultCode RenderEngine::Run() {
    return result::NotImplemented;
}
ResultCode RenderEngine::Stop() {
    return result::Ok;
}
RenderState RenderEngine::GetState() const {
    return RenderState::Stopped;
}
ResultCode RenderEngine::WaitForCompletion(long, long* code) {
    *code = 0;
    return result::WrongState;
}
std::string RenderEngine::GetErrorText() const {
    return {};
}
void RenderEngine::ScrapIt() {}
