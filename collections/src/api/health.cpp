/*
 * Answers /healthz and /readyz for GET and HEAD and returns nullopt for other paths so the caller
 * handles them. /healthz never touches the database, while /readyz checks draining first and then
 * uses a probe answer kept for a second.
 */
#include "api/health.hpp"

#include "http/error_body.hpp"

namespace collections {
namespace {

// How long the database's last answer stands for the next /readyz.
constexpr auto kProbeValidFor = std::chrono::seconds(1);

Response status_answer(http::status status, const char* word) {
  auto response = json_response(status, {{"status", word}});
  // A load balancer asks again every second: an answer is never reused.
  response.set(http::field::cache_control, "no-store");
  return response;
}

}  // namespace

Health::Health(Probe database_answers) : probe_(std::move(database_answers)) {}

std::optional<Response> Health::answer(const Request& request) {
  const auto target = request.target();
  const auto path = target.substr(0, target.find('?'));
  // Only the path counts, with the query cut off: "/readyz?x=1" is answered as /readyz.
  if (path != "/healthz" && path != "/readyz") return std::nullopt;
  if (request.method() != http::verb::get && request.method() != http::verb::head) {
    auto response = error_response(
        {405, std::string(request.method_string()) + " is not allowed on " + std::string(path)});
    response.set(http::field::allow, "GET, HEAD");
    return response;
  }
  if (path == "/healthz") return status_answer(http::status::ok, "serving");
  // Draining is checked first, so a stopping service answers 503 without probing.
  if (draining_.load() || !database_answers()) {
    return status_answer(http::status::service_unavailable, "not ready");
  }
  return status_answer(http::status::ok, "ready");
}

bool Health::database_answers() {
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  const auto last = std::chrono::steady_clock::duration(last_probe_.load());
  // A stored time of zero means no probe has run yet; otherwise an answer less than a second old
  // is reused.
  if (last != decltype(last){} && now - last < kProbeValidFor) return last_answer_.load();
  std::unique_lock lock(probing_, std::try_to_lock);
  // Another thread is probing, so this returns the last answer, which is false until the first
  // probe finishes.
  if (!lock.owns_lock()) return last_answer_.load();
  bool answers = false;
  try {
    answers = probe_();
  } catch (const std::exception&) {
    answers = false;
  }
  // The answer is stored before its time, so a thread that sees the new time also sees this
  // answer.
  last_answer_.store(answers);
  last_probe_.store(std::chrono::steady_clock::now().time_since_epoch().count());
  return answers;
}

}  // namespace collections
