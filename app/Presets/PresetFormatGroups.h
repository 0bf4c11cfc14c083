// Which of the store's format groups belong on the preset browser's Video page and which on its
// Audio page, by the prefix of the group tag (compared case-sensitively). A tag may be neither.
#pragma once

#include <string>

namespace Brenic {

bool isVideoFormat(const std::string& tag);
bool isAudioFormat(const std::string& tag);

} // namespace Brenic
