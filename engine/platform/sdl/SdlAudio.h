// Sound through SDL: the WAV decoder for audio clips (installed when this library loads, so
// Resources::Load<AudioClip> reads WAV in every app that links it, headless too) and the audio
// device that plays an app's mixer from SDL's audio thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Vanto {

class App;
class AudioClip;
struct ResourceFile;

// Opens the default audio device as 32-bit float stereo (at the device's preferred rate, which
// the mixer then uses) and attaches it to the app's audio system, replacing the frame clock.
// Returns false when there is no device or no audio system; the reason is logged as a warning
// and the app keeps the frame-clock output, silent but otherwise the same. SDL_AUDIODRIVER
// picks the driver as usual ("disk" writes the output to SDL_DISKAUDIOFILE).
bool OpenSdlAudioDevice(App& app);
// Detaches and closes the device; the frame clock pulls again.
void CloseSdlAudioDevice(App& app);

// Decodes WAV bytes (any format SDL reads) to a float clip with the file's channels (more than
// two are mixed down to stereo) and rate. Throws FormatError with SDL's reason.
// Plain 8- and 16-bit PCM in one or two channels is read directly (a music track in a fraction
// of the time); every other form goes through SDL.
std::shared_ptr<AudioClip> DecodeSdlWav(const std::vector<std::uint8_t>& bytes);
// The same taking the bytes: a long plain PCM track is then converted on a worker (a deferred
// clip, see AudioClip::Deferred).
std::shared_ptr<AudioClip> DecodeSdlWav(std::vector<std::uint8_t>&& bytes);
// The decoder of WAV resources: a file given as its head (ResourceFile::partial) that is a long
// plain PCM track is read whole by the worker that converts it; any other is read whole now.
std::shared_ptr<AudioClip> DecodeSdlWav(ResourceFile& file);
// The same through SDL's reader alone, whatever the form.
std::shared_ptr<AudioClip> DecodeWavWithSdl(const std::vector<std::uint8_t>& bytes);

}  // namespace Vanto
