// The decoders' own messages (Qt's image readers, libpng), hidden unless asked for.
#pragma once

namespace picture_loader {

// Decoders write their own messages (Qt's image readers through Qt's log, libpng straight to
// standard error), as does Qt's plugin loader about readers it cannot load; after this call they
// are not shown, unless the environment variable
// QUORBLEND_DECODER_MESSAGES is set to 1. Programs call it once at start.
void HideDecoderMessages();

// While it lives, standard error goes nowhere when HideDecoderMessages has hidden the decoders'
// messages: libpng reports a damaged file, or a failed write, there itself, not through Qt. A
// sanitizer's report still reaches the real standard error. Only the file that was standard
// error when the messages were hidden is turned away from: one that took its number since (where
// standard error had been closed) is left alone.
class DecoderOutputHidden {
  public:
    DecoderOutputHidden();
    DecoderOutputHidden(const DecoderOutputHidden&) = delete;
    DecoderOutputHidden& operator=(const DecoderOutputHidden&) = delete;
    ~DecoderOutputHidden();

  private:
    int saved_ = -1;
};

}  // namespace picture_loader
