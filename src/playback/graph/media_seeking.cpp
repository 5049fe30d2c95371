/*
 * Adapts a player to IMediaSeeking through a weak reference, so an adapter still held after its
 * graph is gone answers result::Unexpected to every request, since each one first locks the
 * player. Only absolute moves of the current position reach the player, and the stop position is
 * always the duration.
 */
#include "playback/graph/media_seeking.h"

#include "platform/player/player.h"

namespace {

class PlayerSeeking : public IMediaSeeking {
public:
    explicit PlayerSeeking(std::weak_ptr<player::Player> player) : m_player(std::move(player)) {}

    ResultCode GetDuration(std::int64_t& duration) override {
        const auto player = m_player.lock();
        return player ? player->GetDuration(duration) : result::Unexpected;
    }

    ResultCode GetCurrentPosition(std::int64_t& current) override {
        const auto player = m_player.lock();
        return player ? player->GetCurrentPosition(current) : result::Unexpected;
    }

    ResultCode GetStopPosition(std::int64_t& stop) override { return GetDuration(stop); }

    ResultCode SetPositions(std::int64_t* current, std::uint32_t currentFlags, std::int64_t* stop,
                            std::uint32_t stopFlags) override {
        const auto player = m_player.lock();
        if (!player) {
            return result::Unexpected;
        }
        // Moving the stop position, or any current-position mode other than none or absolute, is
        // refused as NotImplemented; a stop flag that comes with a null stop pointer passes.
        if ((stopFlags != AM_SEEKING_NoPositioning && stop != nullptr) ||
            (currentFlags != AM_SEEKING_NoPositioning &&
             currentFlags != AM_SEEKING_AbsolutePositioning)) {
            return result::NotImplemented;
        }
        // Nothing to move: no current mode or a null pointer succeeds without seeking.
        if (currentFlags == AM_SEEKING_NoPositioning || current == nullptr) {
            return result::Ok;
        }
        return player->SeekAbsolute(*current);
    }

private:
    std::weak_ptr<player::Player> m_player;
};

} // namespace

std::shared_ptr<IMediaSeeking> MakeMediaSeeking(std::weak_ptr<player::Player> player) {
    return std::make_shared<PlayerSeeking>(std::move(player));
}
