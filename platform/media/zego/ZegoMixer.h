#pragma once
// One mixing task of the facade: plays its inputs, draws each input's latest picture into its
// rectangle of the output (libyuv) and publishes the result under the output's stream key.
#include "media/engine/MediaEngine.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace ZEGO {

class Mixer
{
public:
    struct Input
    {
        std::string streamId;
        int left, top, right, bottom;
    };

    Mixer(const std::string &outputKey, int width, int height, int backgroundColor, const std::vector<Input> &inputs);
    ~Mixer();
    Mixer(const Mixer &) = delete;
    Mixer &operator=(const Mixer &) = delete;

private:
    class InputListener;

    void onFrame(std::size_t input, const mediaengine::FramePtr &frame);

    std::mutex m_mutex;
    int m_width;
    int m_height;
    std::uint32_t m_background;
    std::vector<Input> m_inputs;
    std::vector<mediaengine::FramePtr> m_latest;
    std::shared_ptr<mediaengine::Publisher> m_publisher;
    std::vector<std::unique_ptr<InputListener>> m_listeners;
    std::vector<std::shared_ptr<mediaengine::Player>> m_players;
};

} // namespace ZEGO
