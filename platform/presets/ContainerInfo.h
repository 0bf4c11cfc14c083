// The output containers presets may name: muxer, extension, kind and stream limits.
#pragma once

#include <string>
#include <vector>

namespace Brenic {
namespace Conf {

struct ContainerInfo {
    enum Kind { Video, Audio, Image };

    std::string id;              // the preset's container id
    std::string name;            // display name
    std::string muxer;           // FFmpeg muxer name
    std::string extension;       // output extension without the dot
    Kind kind = Video;
    int maxVideo = 1;
    int maxAudio = 1;
    int maxSubtitle = 0;
    std::string subtitleEncoder;  // "" when the container takes no text subtitles
};

// Every known container, in a fixed order.
const std::vector<ContainerInfo>& GetContainers();
// The container of an id; null when unknown.
const ContainerInfo* FindContainer(const std::string& id);

} // namespace Conf
} // namespace Brenic
