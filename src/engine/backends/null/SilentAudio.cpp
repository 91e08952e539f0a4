// The silent sound device of headless runs and of machines without a sound device.
#include "../Backends.h"

namespace engine::backends {

std::unique_ptr<AudioDevice> createSilentAudio() { return std::make_unique<SilentAudio>(); }

}  // namespace engine::backends
