// Moving work onto the UI thread.
//
// Windows, web views and menus belong to the thread that runs the event loop
// (the main thread). Every method marked "UI thread" in the shell's headers
// must be called there; from any other thread, wrap the call in `dispatch`.
#pragma once

#include <functional>

namespace shell {

/// Runs `work` on the UI thread at the loop's next idle moment. Safe from any
/// thread, including the UI thread itself (the work then runs later, never
/// inside this call). Work posted before the loop runs waits for it; work
/// posted after the loop ended is dropped.
void dispatch(std::function<void()> work);

/// Whether the calling thread is the UI thread (false before the loop exists).
bool on_ui_thread() noexcept;

}  // namespace shell
