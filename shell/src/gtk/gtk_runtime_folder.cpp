// WebKit's sandbox keeps its per-run folders (".flatpak/webkit-*",
// "webkitgtk/at-spi-bus-*") in the user's runtime folder and never removes
// them, trusting the session to clear that folder at logout. Without a
// session (no XDG_RUNTIME_DIR, as under Xvfb, in CI or from a service), GLib
// falls back to the user's cache folder, where they would pile up run after
// run. In that case the process gets a private runtime folder of its own for
// its lifetime, inside the cache folder, removed with everything in it when
// the platform goes away.
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "gtk_platform.hpp"

namespace shell::gtk {
namespace {

bool is_owned_private_folder(const char* path) {
  struct stat info {};
  return path && *path && ::stat(path, &info) == 0 && S_ISDIR(info.st_mode) &&
         info.st_uid == ::getuid();
}

int remove_entry(const char* path, const struct stat*, int, struct FTW*) {
  ::remove(path);  // best effort: whatever cannot go stays, nothing else is touched
  return 0;
}

}  // namespace

runtime_folder::runtime_folder() {
  // Must run before anything asks GLib for the runtime folder: it reads the
  // variable once and keeps the answer.
  if (is_owned_private_folder(std::getenv("XDG_RUNTIME_DIR"))) return;
  // Not under /tmp: the sandbox gives pages a /tmp of their own, where the
  // folder would not be found. The cache folder is where GLib would have
  // fallen back to.
  const std::string cache = g_get_user_cache_dir();
  g_mkdir_with_parents(cache.c_str(), 0700);
  std::string pattern = cache + "/zuvo-runtime-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) return;  // WebKit then falls back as before
  path_ = pattern;
  // WebKit's sandbox binds the accessibility bus folder of the runtime folder
  // whenever an accessibility bus is around, and cannot start a page when the
  // folder is missing.
  ::mkdir((path_ + "/at-spi").c_str(), 0700);
  // GLib reads the variable once and keeps the answer, so WebKit in this
  // process uses the folder; the variable itself goes again, so that programs
  // started from here that outlive the process (a D-Bus session bus started
  // for the display, its accessibility bus) never point into a folder that
  // will be gone.
  ::setenv("XDG_RUNTIME_DIR", path_.c_str(), 1);
  g_get_user_runtime_dir();
  ::unsetenv("XDG_RUNTIME_DIR");
}

runtime_folder::~runtime_folder() {
  // Depth first, never following links out of the folder.
  if (!path_.empty()) ::nftw(path_.c_str(), remove_entry, 16, FTW_DEPTH | FTW_PHYS);
}

}  // namespace shell::gtk
