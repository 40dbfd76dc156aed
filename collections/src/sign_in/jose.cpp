/*
 * Wraps the JOSE library's start-up and allocation: each constructor first runs the one-time
 * global start-up, turns a failed allocation into std::bad_alloc and gives the object to an owning
 * handle.
 */
#include "sign_in/jose.hpp"

#include <mutex>
#include <new>

namespace collections {

void jose_init() {
  // r_global_init is not thread-safe and must precede every other call.
  static std::once_flag once;
  std::call_once(once, [] {
    // A start-up that throws leaves the once_flag unset, so the next call tries the start-up
    // again.
    if (r_global_init() != RHN_OK) throw std::bad_alloc();
  });
}

JwkHandle make_jwk() {
  jose_init();
  jwk_t* jwk = nullptr;
  if (r_jwk_init(&jwk) != RHN_OK) throw std::bad_alloc();
  return JwkHandle(jwk);
}

JwtHandle make_jwt() {
  jose_init();
  jwt_t* jwt = nullptr;
  if (r_jwt_init(&jwt) != RHN_OK) throw std::bad_alloc();
  return JwtHandle(jwt);
}

std::string take_library_text(char* text) {
  if (!text) return {};
  std::string copy(text);
  r_free(text);
  return copy;
}

}  // namespace collections
