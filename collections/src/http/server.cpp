#include "http/server.hpp"

#include <thread>

#include "http/closing_answer.hpp"
#include "http/session_start.hpp"

namespace collections {
namespace {

using tcp = net::ip::tcp;

// How long to wait before accepting again after a failed accept: the causes
// (out of file descriptors, out of memory) do not clear at once, and retrying
// straight away would spin a core.
constexpr auto kAcceptRetryDelay = std::chrono::milliseconds(50);
// How long a newcomer may wait for idle connections to close and make room,
// and how often it looks.
constexpr auto kAdmissionWait = std::chrono::seconds(2);
constexpr auto kAdmissionRetry = std::chrono::milliseconds(2);

}  // namespace

Server::Server(const ListenAddress& listen, int threads, std::size_t max_connections,
               Handler& handler, AccessLog& log, Metrics& metrics, net::ssl::context* tls,
               std::function<void()> on_hangup)
    : registry_(max_connections),
      contexts_([threads] {
        std::vector<std::unique_ptr<net::io_context>> all;
        all.reserve(static_cast<std::size_t>(threads));
        // One thread per context: a connection's handlers never run in parallel.
        for (int i = 0; i < threads; ++i) all.push_back(std::make_unique<net::io_context>(1));
        return all;
      }()),
      acceptor_(*contexts_.front()),
      accept_retry_(*contexts_.front()),
      admission_(*contexts_.front()),
      signals_(*contexts_.front(), SIGINT, SIGTERM),
      // Caught from here on: SIGHUP's default action would end the process.
      hangups_(*contexts_.front(), SIGHUP),
      on_hangup_(std::move(on_hangup)),
      tls_(tls),
      log_(log),
      connection_context_{handler, log, registry_, stopping_, metrics} {
  for (auto& context : contexts_) keep_running_.push_back(net::make_work_guard(*context));
  const tcp::endpoint endpoint(net::ip::make_address(listen.host), listen.port);
  acceptor_.open(endpoint.protocol());
  acceptor_.set_option(net::socket_base::reuse_address(true));
  acceptor_.bind(endpoint);
  acceptor_.listen(net::socket_base::max_listen_connections);
}

Server::~Server() = default;

std::string Server::url() const {
  const auto endpoint = acceptor_.local_endpoint();
  const auto address = endpoint.address();
  const std::string host = address.is_v6() ? "[" + address.to_string() + "]" : address.to_string();
  return std::string(tls_ ? "https://" : "http://") + host + ":" + std::to_string(endpoint.port());
}

void Server::drain_with(std::chrono::seconds limit, std::function<void()> on_stop) {
  drain_limit_ = limit;
  on_stop_ = std::move(on_stop);
}

void Server::run() {
  signals_.async_wait([this](boost::system::error_code ec, int) {
    if (!ec) begin_shutdown();
  });
  await_hangup();
  accept();
  threads_running_ = contexts_.size();
  std::vector<std::thread> threads;
  for (auto& context : contexts_) {
    threads.emplace_back([this, context = context.get()] {
      context->run();
      std::lock_guard lock(state_mutex_);
      --threads_running_;
      state_changed_.notify_all();
    });
  }
  {
    std::unique_lock lock(state_mutex_);
    state_changed_.wait(lock, [this] { return stopping_.load() || threads_running_ == 0; });
    if (!state_changed_.wait_for(lock, drain_limit_, [this] { return threads_running_ == 0; })) {
      for (auto& context : contexts_) context->stop();
    }
  }
  for (auto& thread : threads) thread.join();
}

void Server::accept() {
  auto& context = *contexts_[next_context_++ % contexts_.size()];
  acceptor_.async_accept(context, [this](boost::system::error_code ec, tcp::socket socket) {
    if (ec) {
      if (!acceptor_.is_open()) return;  // shutting down
      // e.g. out of file descriptors: keep serving the rest, and try again shortly.
      accept_retry_.expires_after(kAcceptRetryDelay);
      accept_retry_.async_wait([this](boost::system::error_code wait_ec) {
        if (!wait_ec && acceptor_.is_open()) accept();
      });
      return;
    }
    // Accepting pauses until the newcomer is let in or turned away, so a
    // crowd waits in the listen queue rather than in open files.
    admit(std::make_shared<tcp::socket>(std::move(socket)), std::chrono::steady_clock::now());
  });
}

void Server::admit(const std::shared_ptr<tcp::socket>& socket,
                   std::chrono::steady_clock::time_point arrived) {
  using Room = ConnectionRegistry::Room;
  const auto room = registry_.make_room();
  if (room == Room::pending && std::chrono::steady_clock::now() - arrived < kAdmissionWait) {
    admission_.expires_after(kAdmissionRetry);
    admission_.async_wait([this, socket, arrived](boost::system::error_code ec) {
      if (ec || !acceptor_.is_open()) return;  // shutting down: the socket closes with it
      admit(socket, arrived);
    });
    return;
  }
  if (room == Room::free || room == Room::made) {
    serve(std::move(*socket));
  } else {
    turn_away(*socket);
  }
  accept();
}

void Server::turn_away(tcp::socket& socket) {
  // Every connection is busy: say so to a plain-HTTP client without waiting
  // on it, and let it go.
  if (!tls_) {
    boost::system::error_code ignored;
    static const std::string busy =
        closing_answer(503, "The service is busy with other connections; try again shortly");
    socket.non_blocking(true, ignored);
    socket.write_some(net::buffer(busy), ignored);
    socket.shutdown(tcp::socket::shutdown_both, ignored);
  }
  log_.record("-", "-", 503, {}, "-");
  connection_context_.metrics.count_request("-", "-", 503, {});
}

void Server::serve(tcp::socket socket) {
  boost::system::error_code ignored;
  socket.set_option(tcp::no_delay(true), ignored);  // fails only on a connection already gone
  if (tls_) {
    start_session(std::move(socket), *tls_, connection_context_);
  } else {
    start_session(std::move(socket), connection_context_);
  }
}

void Server::begin_shutdown() {
  // Not ready from this moment: a load balancer stops sending requests here
  // while the ones under way finish.
  if (on_stop_) on_stop_();
  {
    std::lock_guard lock(state_mutex_);
    stopping_ = true;
  }
  state_changed_.notify_all();
  log_.note("stopping: answering the requests under way");
  boost::system::error_code ignored;
  acceptor_.close(ignored);
  accept_retry_.cancel();
  admission_.cancel();
  registry_.close_idle();
  // With the guards gone, each thread returns once its connections are done.
  for (auto& guard : keep_running_) guard.reset();
  signals_.cancel();
  hangups_.cancel();
}

void Server::await_hangup() {
  hangups_.async_wait([this](boost::system::error_code ec, int) {
    if (ec) return;  // stopping
    if (on_hangup_) {
      on_hangup_();
    } else {
      log_.note("SIGHUP ignored: there is nothing to read again without --jwks");
    }
    await_hangup();
  });
}

}  // namespace collections
