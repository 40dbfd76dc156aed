#pragma once
// Serving one accepted connection, in plain HTTP or in TLS. The two sessions
// are the heaviest code of the service to compile, so each is built in a file
// of its own and the two build side by side.

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>

#include "http/connection_context.hpp"

namespace collections {

namespace net = boost::asio;

/// Starts a plain-HTTP session on the socket; it keeps itself alive until the
/// connection ends.
void start_session(net::ip::tcp::socket socket, ConnectionContext& connection);

/// Starts a TLS session on the socket, its handshake first.
void start_session(net::ip::tcp::socket socket, net::ssl::context& tls,
                   ConnectionContext& connection);

}  // namespace collections
