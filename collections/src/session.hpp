#pragma once
// One client connection, plain TCP or TLS: reads requests one after another
// (keep-alive), hands each to the Api and writes its answer. A connection
// lives on one io_context thread; answers made on the writer thread are
// posted back to it.

#include <boost/asio/dispatch.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/stream.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl/ssl_stream.hpp>
#include <chrono>
#include <memory>
#include <optional>
#include <type_traits>

#include "access_log.hpp"
#include "api.hpp"
#include "connection_registry.hpp"
#include "error_body.hpp"

namespace collections {

namespace net = boost::asio;
namespace beast = boost::beast;

/// What every connection shares with the server.
struct ConnectionContext {
  Api& api;
  AccessLog& log;
  ConnectionRegistry& registry;
  const std::atomic<bool>& stopping;
};

/// Limits of one request: enough for any request of the desk many times over.
inline constexpr std::size_t kMaxBodyBytes = std::size_t{16} * 1024;
inline constexpr std::uint32_t kMaxHeaderBytes = 8 * 1024;
/// A client gets this long to send a request, or to take an answer.
inline constexpr auto kIoTimeout = std::chrono::seconds(30);

template <class Stream>
class Session : public Connection, public std::enable_shared_from_this<Session<Stream>> {
  static constexpr bool kTls = !std::is_same_v<Stream, beast::tcp_stream>;

 public:
  Session(Stream stream, ConnectionContext& context)
      : stream_(std::move(stream)), context_(context) {}

  void start() {
    context_.registry.add(this->shared_from_this());
    if constexpr (kTls) {
      beast::get_lowest_layer(stream_).expires_after(kIoTimeout);
      reading_ = true;
      stream_.async_handshake(net::ssl::stream_base::server,
                              [self = this->shared_from_this()](beast::error_code ec) {
                                self->reading_ = false;
                                if (ec) return self->finish();
                                self->read();
                              });
    } else {
      read();
    }
  }

  void close_if_idle() override {
    net::dispatch(stream_.get_executor(), [self = this->shared_from_this()] {
      const bool nothing_received =
          self->buffer_.size() == 0 && (!self->parser_ || !self->parser_->got_some());
      if (self->reading_ && nothing_received) beast::get_lowest_layer(self->stream_).cancel();
    });
  }

 private:
  struct Exchange {
    std::string method;
    std::string target;
    unsigned version = 11;
    bool keep_alive = false;
    std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
  };

  void read() {
    if (context_.stopping.load()) return finish();
    parser_.emplace();
    parser_->body_limit(kMaxBodyBytes);
    parser_->header_limit(kMaxHeaderBytes);
    beast::get_lowest_layer(stream_).expires_after(kIoTimeout);
    reading_ = true;
    http::async_read(stream_, buffer_, *parser_,
                     [self = this->shared_from_this()](beast::error_code ec, std::size_t) {
                       self->reading_ = false;
                       self->on_read(ec);
                     });
  }

  void on_read(beast::error_code ec) {
    if (ec) return refuse(ec);
    auto request = parser_->release();
    Exchange exchange{std::string(request.method_string()), std::string(request.target()),
                      request.version(), request.keep_alive()};
    auto executor = net::prefer(stream_.get_executor(), net::execution::outstanding_work.tracked);
    context_.api.handle(
        request, [self = this->shared_from_this(), executor, exchange](Response response) mutable {
          net::dispatch(executor, [self, exchange, response = std::move(response)]() mutable {
            self->reply(std::move(response), exchange);
          });
        });
  }

  // A request that could not be read: answer the ones worth an answer, then
  // close. Only an answered refusal drains what the client may still be
  // sending; a timeout, a hang-up or a stop closes straight away (gracefully
  // on TLS).
  void refuse(beast::error_code ec) {
    const auto& http_category = http::make_error_code(http::error::bad_target).category();
    if (ec == http::error::body_limit) {
      draining_ = true;
      return reply(error_response({413, "The request body is larger than 16 KiB"}), {"-", "-"});
    }
    if (ec == http::error::header_limit) {
      draining_ = true;
      return reply(error_response({431, "The request headers are larger than 8 KiB"}), {"-", "-"});
    }
    if (&ec.category() == &http_category && ec != http::error::end_of_stream &&
        ec != http::error::partial_message) {
      draining_ = true;
      return reply(error_response({400, "The request is not valid HTTP/1.1"}), {"-", "-"});
    }
    finish();
  }

  void reply(Response response, const Exchange& exchange) {
    const bool keep_alive = exchange.keep_alive && !context_.stopping.load();
    response_ = std::move(response);
    response_.version(exchange.version);
    response_.keep_alive(keep_alive);
    if (response_.result() == http::status::no_content) {
      response_.erase(http::field::content_length);  // a 204 carries no length
    } else {
      response_.prepare_payload();
    }
    context_.log.record(exchange.method, exchange.target, response_.result_int(),
                        std::chrono::steady_clock::now() - exchange.started);
    beast::get_lowest_layer(stream_).expires_after(kIoTimeout);
    http::async_write(
        stream_, response_,
        [self = this->shared_from_this(), keep_alive](beast::error_code ec, std::size_t) {
          self->response_ = {};
          if (ec || !keep_alive) return self->finish();
          self->read();
        });
  }

  void finish() {
    if (draining_) return drain();
    if constexpr (kTls) {
      beast::get_lowest_layer(stream_).expires_after(std::chrono::seconds(5));
      stream_.async_shutdown([self = this->shared_from_this()](beast::error_code) {
        beast::get_lowest_layer(self->stream_).close();
      });
    } else {
      beast::error_code ignored;
      stream_.socket().shutdown(net::ip::tcp::socket::shutdown_send, ignored);
    }
  }

  // After refusing a request whose body is still on its way, read and drop
  // what the client keeps sending for a moment, so that closing does not reset
  // the connection before the client has read the refusal.
  void drain() {
    draining_ = false;
    if constexpr (!kTls) {
      beast::error_code ignored;
      stream_.socket().shutdown(net::ip::tcp::socket::shutdown_send, ignored);
    }
    beast::get_lowest_layer(stream_).expires_after(std::chrono::seconds(2));
    drain_some(0);
  }

  void drain_some(std::size_t total) {
    buffer_.clear();
    stream_.async_read_some(
        buffer_.prepare(std::size_t{16} * 1024),
        [self = this->shared_from_this(), total](beast::error_code ec, std::size_t n) {
          if (ec || total + n > std::size_t{1024} * 1024)
            return beast::get_lowest_layer(self->stream_).close();
          self->drain_some(total + n);
        });
  }

  Stream stream_;
  ConnectionContext& context_;
  bool draining_ = false;
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::string_body>> parser_;
  Response response_;
  bool reading_ = false;
};

}  // namespace collections
