#pragma once
// The HTTP(S) server: a few io_context threads, each owning the connections it
// accepted, and one writer thread for database writes. run() returns after
// SIGTERM or SIGINT once every request under way has been answered (or the
// drain limit has passed); SIGHUP asks the service to read its key set again
// and never stops it.

#include <atomic>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/thread_pool.hpp>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "http/connection_context.hpp"
#include "http/connection_registry.hpp"
#include "http/handler.hpp"
#include "http/listen_address.hpp"
#include "logs/access_log.hpp"
#include "metrics/metrics.hpp"

namespace collections {

class Server {
 public:
  /// Binds the listening socket; throws when the address cannot be used.
  /// tls is null for plain HTTP. max_connections: how many connections are
  /// held at once before idle ones are closed to make room. on_hangup runs
  /// on a service thread at each SIGHUP; when empty, SIGHUP is noted and
  /// otherwise ignored.
  Server(const ListenAddress& listen, int threads, std::size_t max_connections, Handler& handler,
         AccessLog& log, Metrics& metrics, boost::asio::ssl::context* tls,
         std::function<void()> on_hangup = {});
  ~Server();

  /// The address actually bound, as a URL ("http://127.0.0.1:8787").
  [[nodiscard]] std::string url() const;

  /// How a stop goes: on_stop runs at once when the signal comes (on a
  /// service thread, before connections close), then the requests under way
  /// get up to limit to finish. Call before run(); 10 s and nothing without.
  void drain_with(std::chrono::seconds limit, std::function<void()> on_stop);

  /// Serves until a stop signal, then drains and returns.
  void run();

 private:
  void accept();
  // Lets a newcomer in when there is room, waits briefly while idle
  // connections close to make some, and turns it away when all are busy.
  void admit(const std::shared_ptr<boost::asio::ip::tcp::socket>& socket,
             std::chrono::steady_clock::time_point arrived);
  void turn_away(boost::asio::ip::tcp::socket& socket);
  void serve(boost::asio::ip::tcp::socket socket);
  void begin_shutdown();
  void await_hangup();

  // Before the contexts: connections still queued on them when they are
  // destroyed take themselves off the registry.
  ConnectionRegistry registry_;
  std::vector<std::unique_ptr<boost::asio::io_context>> contexts_;
  std::vector<boost::asio::executor_work_guard<boost::asio::io_context::executor_type>>
      keep_running_;
  boost::asio::ip::tcp::acceptor acceptor_;
  boost::asio::steady_timer accept_retry_;  // same context as the acceptor
  boost::asio::steady_timer admission_;     // same context as the acceptor
  boost::asio::signal_set signals_;
  boost::asio::signal_set hangups_;  // same context as the acceptor
  std::function<void()> on_hangup_;
  std::function<void()> on_stop_;
  std::chrono::seconds drain_limit_{10};
  boost::asio::ssl::context* tls_;
  AccessLog& log_;
  std::atomic<bool> stopping_{false};
  ConnectionContext connection_context_;
  std::size_t next_context_ = 0;
  std::mutex state_mutex_;
  std::condition_variable state_changed_;
  std::size_t threads_running_ = 0;
};

}  // namespace collections
