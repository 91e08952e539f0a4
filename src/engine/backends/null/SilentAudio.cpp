// Sound output that plays nothing: headless runs, tests, and machines without a sound device.
// Voices are still numbered so the callers' bookkeeping stays the same as with real sound.
#include "../Backends.h"

namespace engine::backends {
namespace {

class SilentAudio : public AudioDevice {
public:
    void playOneShot(const std::string&, float) override {}
    int startLoop(const std::string&, float, bool) override { return nextVoice_++; }
    void setMuted(int, bool) override {}
    void stop(int) override {}

private:
    int nextVoice_ = 1;
};

}  // namespace

std::unique_ptr<AudioDevice> createSilentAudio() { return std::make_unique<SilentAudio>(); }

}  // namespace engine::backends
