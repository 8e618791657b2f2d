/*
 * Hands out a clip's frames by index, straight from its sample array or, for an encoded clip, from
 * one decoded chunk that moves forward through the stream.
 */
#include "engine/audio/ClipReader.h"

#include <string>

#include "engine/audio/AudioClip.h"

namespace engine {

namespace {
constexpr int kChunkFrames = 2048;  // some 46 ms at 44.1 kHz: a device block or two
}  // namespace

ClipReader::ClipReader(std::shared_ptr<const AudioClip> clip) : clip_(std::move(clip)) {
    if (!clip_ || !clip_->isEncoded()) return;
    std::string why;  // the bytes were checked and decoded whole when the clip loaded
    open_ = stream_.open(clip_->encoded, why);
    // A stream that failed to open reports 0 channels; the max keeps room for one.
    chunk_.resize(static_cast<std::size_t>(kChunkFrames) *
                  static_cast<std::size_t>(std::max(1, stream_.channels())));
}

bool ClipReader::fill() {
    chunkStart_ += chunkFrames_;
    chunkFrames_ = static_cast<std::size_t>(stream_.read(chunk_.data(), kChunkFrames));
    return chunkFrames_ > 0;
}

const float* ClipReader::frame(std::size_t index) {
    if (!clip_ || index >= clip_->frames()) return silence_;
    const auto channels = static_cast<std::size_t>(clip_->channels);
    if (!clip_->isEncoded()) return clip_->samples.data() + index * channels;
    if (!open_ || static_cast<std::size_t>(stream_.channels()) != channels) return silence_;
    if (index < chunkStart_) {
        stream_.rewind();
        // Both go to zero so that fill() counts from frame 0 again.
        chunkStart_ = chunkFrames_ = 0;
    }
    // A jump ahead decodes and drops the chunks between: from the start, index 5000 takes three
    // full chunks, the last beginning at 4096, and lands 904 frames into it.
    while (index >= chunkStart_ + chunkFrames_)
        if (!fill()) return silence_;
    return chunk_.data() + (index - chunkStart_) * channels;
}

}  // namespace engine
