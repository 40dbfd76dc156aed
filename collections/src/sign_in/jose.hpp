#pragma once
// Owning handles for the JOSE library's (Rhonabwy's) objects, and its one-time
// start-up.

#include <rhonabwy.h>

#include <memory>
#include <string>

namespace collections {

/// Starts the library once per process; safe to call from any thread.
void jose_init();

struct JwkDelete {
  void operator()(jwk_t* jwk) const { r_jwk_free(jwk); }
};
struct JwtDelete {
  void operator()(jwt_t* jwt) const { r_jwt_free(jwt); }
};
using JwkHandle = std::unique_ptr<jwk_t, JwkDelete>;
using JwtHandle = std::unique_ptr<jwt_t, JwtDelete>;

/// Empty objects; throw std::bad_alloc when the library cannot make one.
JwkHandle make_jwk();
JwtHandle make_jwt();

/// Copies a text the library allocated and frees it; "" for null.
std::string take_library_text(char* text);

}  // namespace collections
