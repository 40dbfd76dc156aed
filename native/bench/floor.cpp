// The floor of the start-up bench: a bare window showing the desk's own page
// (decoded from the same embedded table the desk carries), with no menu, no
// bridge, no scripts and no permission checks.
#include "bare_webview.hpp"

namespace floor_bench {
shell::EmbeddedAssetTable page_assets();  // generated from the same front end
}

int main() {
  static const shell::EmbeddedAssetTable assets = floor_bench::page_assets();
  return bare_webview::run({.assets = &assets, .start_path = "/index.html", .prepare = nullptr});
}
