// ClipReader: one voice's way through a clip's frames. A clip of samples is read where it
// lies; an encoded clip is decoded a chunk at a time as the voice plays it (on the device's
// thread), so only the chunk about the voice's place is ever held as floats.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "engine/audio/VorbisFile.h"

namespace engine {

class AudioClip;

class ClipReader {
public:
    explicit ClipReader(std::shared_ptr<const AudioClip> clip);

    // The clip's frame `index` (its channels' samples, valid until the next call); silence
    // past the clip's end. Frames read in order decode once; going back (a loop's wrap)
    // decodes again from the start.
    const float* frame(std::size_t index);

private:
    bool fill();  // the next chunk after the one held; false at the stream's end

    std::shared_ptr<const AudioClip> clip_;
    vorbis::Stream stream_;
    bool open_ = false;
    std::vector<float> chunk_;
    std::size_t chunkStart_ = 0, chunkFrames_ = 0;  // the frames held: [start, start + frames)
    float silence_[2] = {0, 0};
};

}  // namespace engine
