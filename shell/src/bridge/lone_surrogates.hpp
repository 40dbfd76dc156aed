// Lone UTF-16 surrogate escapes in a JSON text. JavaScript strings may hold
// unpaired surrogates, and JSON.stringify writes them as "\ud800"; the JSON
// parser refuses such an escape, so the bridge repairs the text first and
// remembers which strings were affected.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace shell {

/// What `find_lone_surrogates` found. `tainted` lists, in text order, the
/// ordinals of the string tokens (keys and values alike, counted from 0 in the
/// order they appear) that hold a lone surrogate escape; `text` is the input
/// with each such escape replaced by "\ufffd". Both stay empty (no allocation)
/// when the input holds none.
struct surrogate_repair {
  std::string text;
  std::vector<std::size_t> tainted;
};

/// Scans the strings of a JSON text for a high escape (\uD800–\uDBFF) not
/// followed by a low one (\uDC00–\uDFFF), or a low escape alone. The rest of
/// the text is not checked: the parser does that afterwards.
surrogate_repair find_lone_surrogates(std::string_view json_text);

}  // namespace shell
