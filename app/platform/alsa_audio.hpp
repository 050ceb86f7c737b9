// alsa_audio: the Linux output layer of audio: ALSA devices by their PCM names.
#pragma once

#include <memory>
#include <string>

#include "app/host/audio.hpp"

namespace audio {

// The ALSA device of a PCM name ("default", "null", "file:FILE=out.raw,FORMAT=raw"); none when it
// cannot be opened for playback.
std::unique_ptr<Device> alsa_device(const std::string& pcm_name);

}  // namespace audio
