#pragma once
// The address the service listens on.

#include <string>

namespace collections {

struct ListenAddress {
  std::string host;  // an IP address, as written (without brackets)
  unsigned short port = 0;
};

}  // namespace collections
