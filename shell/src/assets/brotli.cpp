#include "shell/brotli.hpp"

#include <brotli/decode.h>

#include <memory>

namespace shell {
namespace {

struct decoder_deleter {
  void operator()(BrotliDecoderState* state) const { BrotliDecoderDestroyInstance(state); }
};

// The smallest buffer we start from when the size is unknown; embedded files
// are mostly a few kilobytes.
constexpr std::size_t min_buffer = 4096;

}  // namespace

std::optional<std::vector<std::uint8_t>> brotli_decompress(std::span<const std::uint8_t> stored,
                                                           std::size_t size_hint) {
  std::unique_ptr<BrotliDecoderState, decoder_deleter> state(
      BrotliDecoderCreateInstance(nullptr, nullptr, nullptr));
  if (!state) return std::nullopt;

  std::vector<std::uint8_t> out(size_hint != 0 ? size_hint
                                               : std::max(min_buffer, stored.size() * 4));
  std::size_t available_in = stored.size();
  const std::uint8_t* next_in = stored.data();
  std::size_t produced = 0;
  for (;;) {
    std::size_t available_out = out.size() - produced;
    std::uint8_t* next_out = out.data() + produced;
    const auto status = BrotliDecoderDecompressStream(state.get(), &available_in, &next_in,
                                                      &available_out, &next_out, nullptr);
    produced = out.size() - available_out;
    switch (status) {
      case BROTLI_DECODER_RESULT_SUCCESS:
        // A stream followed by stray bytes is not a stream we stored.
        if (available_in != 0) return std::nullopt;
        out.resize(produced);
        return out;
      case BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT:
        // A hint may be exact: one extra byte lets the decoder report success.
        out.resize(out.size() * 2 + 1);
        break;
      case BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT:  // truncated
      case BROTLI_DECODER_RESULT_ERROR:
      default:
        return std::nullopt;
    }
  }
}

}  // namespace shell
