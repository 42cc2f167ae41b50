/*
 * Plays several streams, composes them into one picture and publishes the result. The constructor
 * opens a publisher and then one player per input; each player's listener passes its decoded
 * frames, with the input's index, to onFrame. There the frame replaces that input's stored
 * picture, the canvas is redrawn from all stored pictures, and the result is pushed. The output
 * therefore has no clock of its own: two inputs at 15 frames a second give about 30 pushes. One
 * mutex serialises this, since frames may come from several players at once.
 */
#include "media/zego/ZegoMixer.h"

#include <libyuv.h>

#include <algorithm>

namespace ZEGO {

// A player's frame report does not say which player it came from, so each player gets its own
// listener holding the input's index.
class Mixer::InputListener : public mediaengine::PlayerListener
{
public:
    InputListener(Mixer *mixer, std::size_t index) : m_mixer(mixer), m_index(index) {}
    void onPlayerStatus(mediaengine::PlayerStatus) override {}
    void onPlayerError(int) override {}
    void onPlayStats(const mediaengine::PlayStats &) override {}
    void onRemoteFrame(const mediaengine::FramePtr &frame) override { m_mixer->onFrame(m_index, frame); }

private:
    Mixer *m_mixer;
    std::size_t m_index;
};

// Odd sizes are rounded down and tiny ones raised to 2, so each chroma sample covers a full 2x2
// block: 641 becomes 640, 1 becomes 2. The background gets full alpha.
Mixer::Mixer(const std::string &outputKey, int width, int height, int backgroundColor,
             const std::vector<Input> &inputs)
    : m_width(std::max(2, width) & ~1)
    , m_height(std::max(2, height) & ~1)
    , m_background(0xff000000u | std::uint32_t(backgroundColor))
    , m_inputs(inputs)
    , m_latest(inputs.size())
{
    auto &engine = mediaengine::Engine::instance();
    m_publisher = engine.createPublisher();
    m_publisher->setVideoSource(mediaengine::VideoSource::External);
    m_publisher->setPublishKey(outputKey);
    m_publisher->startPublish();
    // The publisher exists before the first play(), because onFrame may push to it as soon as a
    // player runs.
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        m_listeners.push_back(std::make_unique<InputListener>(this, i));
        auto player = engine.createPlayer();
        player->setListener(m_listeners.back().get());
        player->setStreamKey(inputs[i].streamId);
        player->muteAudio(true);
        player->play();
        m_players.push_back(player);
    }
}

Mixer::~Mixer()
{
    for (auto &player : m_players)
        player->release(); // waits for a frame in progress, none follows
    m_publisher->release();
}

void Mixer::onFrame(std::size_t input, const mediaengine::FramePtr &frame)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_latest[input] = frame;
    std::vector<std::uint8_t> canvas(std::size_t(m_width) * std::size_t(m_height) * 4);
    // Starting from the plain background keeps inputs without a picture, and pixels outside the
    // rectangles, in that colour. Later inputs paint over earlier ones.
    libyuv::ARGBRect(canvas.data(), m_width * 4, 0, 0, m_width, m_height, m_background);
    for (std::size_t i = 0; i < m_inputs.size(); ++i) {
        const mediaengine::FramePtr &picture = m_latest[i];
        const Input &rect = m_inputs[i];
        // Edges are clipped to the canvas, so the scaler cannot write outside it. At width 640,
        // left -20 and right 700 give left 0 and width 640; the whole picture is squeezed into
        // what remains, not cropped.
        const int left = std::clamp(rect.left, 0, m_width), top = std::clamp(rect.top, 0, m_height);
        const int width = std::clamp(rect.right, 0, m_width) - left;
        const int height = std::clamp(rect.bottom, 0, m_height) - top;
        if (!picture || width <= 0 || height <= 0)
            continue;
        std::vector<std::uint8_t> argb(std::size_t(picture->width) * std::size_t(picture->height) * 4);
        libyuv::I420ToARGB(picture->y.data(), picture->width, picture->u.data(), picture->chromaWidth(),
                           picture->v.data(), picture->chromaWidth(), argb.data(), picture->width * 4,
                           picture->width, picture->height);
        libyuv::ARGBScale(argb.data(), picture->width * 4, picture->width, picture->height,
                          canvas.data() + (std::size_t(top) * std::size_t(m_width) + std::size_t(left)) * 4,
                          m_width * 4, width, height, libyuv::kFilterNone);
    }
    auto out = std::make_shared<mediaengine::I420Frame>();
    out->width = m_width;
    out->height = m_height;
    out->y.resize(std::size_t(m_width) * std::size_t(m_height));
    out->u.resize(std::size_t(out->chromaWidth()) * std::size_t(out->chromaHeight()));
    out->v.resize(out->u.size());
    libyuv::ARGBToI420(canvas.data(), m_width * 4, out->y.data(), m_width, out->u.data(), out->chromaWidth(),
                       out->v.data(), out->chromaWidth(), m_width, m_height);
    m_publisher->pushFrame(out);
}

} // namespace ZEGO
