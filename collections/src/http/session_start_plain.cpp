/*
 * Builds a plain-TCP Session on the accepted socket and starts it reading requests.
 */
#include "http/session.hpp"
#include "http/session_start.hpp"

namespace collections {

void start_session(net::ip::tcp::socket socket, ConnectionContext& connection) {
  std::make_shared<Session<beast::tcp_stream>>(beast::tcp_stream(std::move(socket)), connection)
      ->start();
}

}  // namespace collections
