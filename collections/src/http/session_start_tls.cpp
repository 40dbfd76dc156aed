/*
 * Wraps the accepted socket in a TLS stream over the given context and starts its Session, whose
 * handshake comes first.
 */
#include "http/session.hpp"
#include "http/session_start.hpp"

namespace collections {

void start_session(net::ip::tcp::socket socket, net::ssl::context& tls,
                   ConnectionContext& connection) {
  using Stream = beast::ssl_stream<beast::tcp_stream>;
  std::make_shared<Session<Stream>>(Stream(beast::tcp_stream(std::move(socket)), tls), connection)
      ->start();
}

}  // namespace collections
