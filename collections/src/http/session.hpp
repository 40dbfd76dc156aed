#pragma once
// One client connection, plain TCP or TLS: reads requests one after another
// (keep-alive), hands each to the Handler and writes its answer. A request's head
// is read and judged before its body, so a head whose framing cannot be
// trusted closes the connection before a byte of what follows is read as a
// request. A connection lives on one io_context thread; answers made on the
// writer thread are posted back to it.

#include <boost/asio/dispatch.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/stream.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/core/detect_ssl.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl/ssl_stream.hpp>
#include <chrono>
#include <memory>
#include <optional>
#include <type_traits>

#include "http/closing_answer.hpp"
#include "http/connection_context.hpp"
#include "http/connection_registry.hpp"
#include "http/error_body.hpp"
#include "http/handler.hpp"
#include "http/request_head.hpp"
#include "http/request_id.hpp"
#include "logs/access_log.hpp"
#include "metrics/metrics.hpp"

namespace collections {

namespace net = boost::asio;
namespace beast = boost::beast;

/// Limits of one request: enough for any request of the desk many times over.
/// The head holds a bearer token of up to 8 KiB (kMaxTokenBytes) with room
/// for the rest, so that a longer token is refused as a token, with a 401.
inline constexpr std::size_t kMaxBodyBytes = std::size_t{16} * 1024;
inline constexpr std::uint32_t kMaxHeaderBytes = 12 * 1024;
/// What a connection holds of bytes not yet parsed: a request head (bounded
/// by kMaxHeaderBytes on its own), a chunk-size line with its extensions, or a
/// chunked body's trailer fields. A longer one is refused.
inline constexpr std::size_t kMaxUnparsedBytes = std::size_t{16} * 1024;
/// A client gets this long to send a request, or to take an answer.
inline constexpr auto kIoTimeout = std::chrono::seconds(30);

template <class Stream>
class Session : public Connection, public std::enable_shared_from_this<Session<Stream>> {
  static constexpr bool kTls = !std::is_same_v<Stream, beast::tcp_stream>;

 public:
  Session(Stream stream, ConnectionContext& context)
      : stream_(std::move(stream)), context_(context), buffer_(kMaxUnparsedBytes) {}
  ~Session() override {
    context_.registry.remove(this);
    if (started_) context_.metrics.connection_closed();
  }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  void start() {
    context_.registry.add(this->shared_from_this());
    context_.metrics.connection_opened();
    started_ = true;
    if constexpr (kTls) {
      await_handshake();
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
    std::string method = "-";
    std::string target = "-";
    std::string request_id;  // empty until the head is read: then a fresh one
    unsigned version = 11;
    bool keep_alive = false;
    std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
  };

  // TLS: a client that speaks plain HTTP to this port is told so in plain
  // HTTP; any other client goes on to the handshake, with the bytes read to
  // tell the two apart.
  void await_handshake() {
    beast::get_lowest_layer(stream_).expires_after(kIoTimeout);
    reading_ = true;
    mark_idle(true);
    beast::async_detect_ssl(beast::get_lowest_layer(stream_), buffer_,
                            [self = this->shared_from_this()](beast::error_code ec, bool is_tls) {
                              if (ec) {
                                self->reading_ = false;
                                return self->finish();
                              }
                              self->mark_idle(false);
                              if (!is_tls) return self->answer_in_the_clear();
                              self->stream_.async_handshake(
                                  net::ssl::stream_base::server, self->buffer_.data(),
                                  [self](beast::error_code handshake_ec, std::size_t used) {
                                    self->reading_ = false;
                                    self->buffer_.consume(used);
                                    if (handshake_ec) return self->finish();
                                    self->read();
                                  });
                            });
  }

  void answer_in_the_clear() {
    reading_ = false;
    const std::chrono::steady_clock::duration none{};
    context_.log.record("-", "-", 400, none, new_request_id());
    context_.metrics.count_request("-", "-", 400, none);
    // In the clear, so that the client can read why nothing works.
    static const std::string answer =
        closing_answer(400, "This port speaks HTTPS: use an https:// address to reach the service");
    net::async_write(beast::get_lowest_layer(stream_), net::buffer(answer),
                     [self = this->shared_from_this()](beast::error_code, std::size_t) {
                       auto& socket = beast::get_lowest_layer(self->stream_).socket();
                       beast::error_code ignored;
                       socket.shutdown(net::ip::tcp::socket::shutdown_send, ignored);
                       beast::get_lowest_layer(self->stream_).close();
                     });
  }

  void read() {
    if (context_.stopping.load()) return finish();
    parser_.emplace();
    parser_->body_limit(kMaxBodyBytes);
    parser_->header_limit(kMaxHeaderBytes);
    if (buffer_.size() == 0) return await_request();
    read_header();
  }

  // Idle: waiting for the first bytes of the next request. This is the one
  // state in which the connection may be closed to make room for another.
  void await_request() {
    beast::get_lowest_layer(stream_).expires_after(kIoTimeout);
    reading_ = true;
    mark_idle(true);
    stream_.async_read_some(
        buffer_.prepare(kMaxHeaderBytes),
        [self = this->shared_from_this()](beast::error_code ec, std::size_t n) {
          self->reading_ = false;
          self->mark_idle(false);
          if (ec) return self->finish();  // a hang-up, a timeout or a close: nothing to answer
          self->buffer_.commit(n);
          self->read_header();
        });
  }

  void read_header() {
    beast::get_lowest_layer(stream_).expires_after(kIoTimeout);
    reading_ = true;
    http::async_read_header(stream_, buffer_, *parser_,
                            [self = this->shared_from_this()](beast::error_code ec, std::size_t) {
                              self->reading_ = false;
                              self->on_header(ec);
                            });
  }

  void on_header(beast::error_code ec) {
    if (ec) return refuse(ec);
    auto& head = parser_->get();
    // From here on the request carries the id it is known by; the layers
    // behind read it from there for their own log lines.
    head.set(kRequestIdHeader, request_id_for(head[kRequestIdHeader]));
    if (auto refusal = check_request_head(head)) {
      draining_ = true;
      return reply(refusal_response(*refusal), exchange_of(head, false));
    }
    if (auto origin_form = origin_form_of(head.target())) head.target(*origin_form);
    if (parser_->is_done()) return on_read({});
    if (expects_continue(head)) return send_continue();
    read_body();
  }

  // The client waits for leave to send its body.
  void send_continue() {
    static constexpr std::string_view kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
    beast::get_lowest_layer(stream_).expires_after(kIoTimeout);
    net::async_write(stream_, net::buffer(kContinue.data(), kContinue.size()),
                     [self = this->shared_from_this()](beast::error_code ec, std::size_t) {
                       if (ec) return self->finish();
                       self->read_body();
                     });
  }

  void read_body() {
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
    auto exchange = exchange_of(request, request.keep_alive());
    auto executor = net::prefer(stream_.get_executor(), net::execution::outstanding_work.tracked);
    context_.handler.handle(
        request, [self = this->shared_from_this(), executor, exchange](Response response) mutable {
          net::dispatch(executor, [self, exchange, response = std::move(response)]() mutable {
            self->reply(std::move(response), exchange);
          });
        });
  }

  static Exchange exchange_of(const http::request_header<>& head, bool keep_alive) {
    return {std::string(head.method_string()), std::string(head.target()),
            request_id_for(head[kRequestIdHeader]), head.version(), keep_alive};
  }

  // An error answer made here rather than by the Handler, granted to an allowed
  // origin like every other answer when the head got as far as naming one.
  Response refusal_response(const ApiError& error) {
    auto response = error_response(error);
    if (parser_) context_.handler.grant(parser_->get(), response);
    return response;
  }

  // A request that could not be read: answer the ones worth an answer, then
  // close. Only an answered refusal drains what the client may still be
  // sending; a timeout, a hang-up or a stop closes straight away (gracefully
  // on TLS).
  void refuse(beast::error_code ec) {
    const auto error = refusal_for(ec);
    if (!error) return finish();
    draining_ = true;
    const bool head_read = parser_ && parser_->is_header_done();
    reply(refusal_response(*error), head_read ? exchange_of(parser_->get(), false) : Exchange{});
  }

  static std::optional<ApiError> refusal_for(beast::error_code ec) {
    const auto& http_category = http::make_error_code(http::error::bad_target).category();
    if (ec == http::error::body_limit) {
      return ApiError{413, "The request body is larger than 16 KiB"};
    }
    if (ec == http::error::header_limit) {
      return ApiError{431, "The request headers are larger than 12 KiB"};
    }
    if (ec == http::error::buffer_overflow) {
      return ApiError{400, "A chunk line or the trailer of the request is larger than 16 KiB"};
    }
    if (&ec.category() == &http_category && ec != http::error::end_of_stream &&
        ec != http::error::partial_message) {
      return ApiError{400, "The request is not valid HTTP/1.1"};
    }
    return std::nullopt;
  }

  void reply(Response response, const Exchange& exchange) {
    const bool keep_alive = exchange.keep_alive && !context_.stopping.load();
    response_ = std::move(response);
    response_.version(exchange.version);
    response_.keep_alive(keep_alive);
    // Answers are data for the desk's script, never a page to guess the type of.
    response_.set("X-Content-Type-Options", "nosniff");
    const auto request_id = exchange.request_id.empty() ? new_request_id() : exchange.request_id;
    response_.set(kRequestIdHeader, request_id);
    if (response_.result() == http::status::no_content) {
      response_.erase(http::field::content_length);  // a 204 carries no length
    } else {
      response_.prepare_payload();
    }
    const auto took = std::chrono::steady_clock::now() - exchange.started;
    context_.log.record(exchange.method, exchange.target, response_.result_int(), took, request_id);
    context_.metrics.count_request(exchange.method, exchange.target, response_.result_int(), took);
    beast::get_lowest_layer(stream_).expires_after(kIoTimeout);
    serializer_.emplace(response_);
    auto written = [self = this->shared_from_this(), keep_alive](beast::error_code ec,
                                                                 std::size_t) {
      self->serializer_.reset();
      self->response_ = {};
      if (ec || !keep_alive) return self->finish();
      self->read();
    };
    // An answer to HEAD is the head alone; its Content-Length tells what GET would send.
    if (exchange.method == "HEAD") {
      http::async_write_header(stream_, *serializer_, std::move(written));
    } else {
      http::async_write(stream_, *serializer_, std::move(written));
    }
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
        buffer_.prepare(kMaxUnparsedBytes),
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
  std::optional<http::response_serializer<SharedBody>> serializer_;
  bool reading_ = false;
  bool started_ = false;
};

}  // namespace collections
