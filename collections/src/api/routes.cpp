/*
 * Sends a matched route to one of four reads or to payment recording, and decides where each runs:
 * reads run on run_reads_ or inline, payments always run on run_on_writer_. Each job carries
 * copies of what it needs from the request, because the request may be gone when the job runs, and
 * calls respond with either the service's answer or an error. A StoreUnavailable becomes a 503
 * with Retry-After and any other exception a 500; both are logged with the request id and counted
 * as database errors. The day's list body is cached by date and store generation.
 */
#include "api/routes.hpp"

#include "api/idempotency_header.hpp"
#include "http/error_body.hpp"
#include "http/request_id.hpp"
#include "logs/failure_log.hpp"

namespace collections {

namespace {

// How long a client should wait before it tries again: the store fails the
// requests of the second after a failed connection at once.
constexpr const char* kRetryAfterSeconds = "2";

Response unavailable(std::string_view method, std::string_view target, const std::exception& e,
                     std::string_view request_id) {
  // The message of e goes only to the failure log; the client sees a fixed text.
  log_failure(method, target, 503, e.what(), request_id);
  auto response =
      error_response({503, "The database is not answering at the moment; try again shortly"});
  response.set(http::field::retry_after, kRetryAfterSeconds);
  return response;
}

}  // namespace

Routes::Routes(CollectionsService& service, RunOnStore run_on_writer, Metrics& metrics,
               RunOnStore run_reads)
    : service_(service),
      run_on_writer_(std::move(run_on_writer)),
      metrics_(metrics),
      run_reads_(std::move(run_reads)) {}

void Routes::handle(const RouteMatch& match, Request& request, const Caller& caller,
                    const Respond& respond) {
  switch (match.route) {
    case Route::invoice:
      return answer_read(
          request, [this, query = match.argument] { return invoice(query); }, respond);
    case Route::transaction:
      return answer_read(
          request, [this, reference = match.argument] { return transaction(reference); }, respond);
    case Route::summary:
      return answer_read(
          request, [this] { return summary(); }, respond);
    case Route::transactions:
      // Any other method that reaches here is GET, because Api has already refused methods outside
      // "GET, POST".
      if (request.method() == http::verb::post) {
        return record_payment(request, caller, respond);
      }
      return answer_read(
          request, [this] { return transactions(); }, respond);
  }
}

void Routes::answer_read(const Request& request, std::function<Response()> read,
                         const Respond& respond) {
  auto job = [this, read = std::move(read), respond, method = std::string(request.method_string()),
              target = std::string(request.target()),
              request_id = std::string(request[kRequestIdHeader])] {
    Response response;
    try {
      response = read();
    } catch (const StoreUnavailable& e) {
      metrics_.database_error();
      response = unavailable(method, target, e, request_id);
    } catch (const std::exception& e) {
      metrics_.database_error();
      log_failure(method, target, 500, e.what(), request_id);
      response = error_response({500, "The service could not answer this request"});
    }
    respond(std::move(response));
  };
  // With no run_reads_, the read and the respond call both happen before handle returns.
  if (run_reads_) return run_reads_(std::move(job));
  job();
}

Response Routes::invoice(const std::string& query) {
  const auto found = service_.find_invoice(query);
  // A failed lookup is answered with the error the service returns, status and message alike.
  return found ? json_response(http::status::ok, to_json(found.value()))
               : error_response(found.error());
}

Response Routes::transaction(const std::string& reference) {
  const auto found = service_.find_transaction(reference);
  return found ? json_response(http::status::ok, to_json(found.value()))
               : error_response(found.error());
}

Response Routes::transactions() {
  // Generation first: the list read after it is at least that new.
  const auto generation = service_.generation();
  const auto day = service_.today();
  // On a hit the kept body is sent as it is, shared with the cache, without encoding it again.
  auto body = list_cache_.find(day.date, generation);
  if (!body) {
    auto list = nlohmann::ordered_json::array();
    for (const auto& t : service_.transactions_on(day)) list.push_back(to_json(t));
    body = encode_json(list);
    // The body is kept under the generation read before the list, so a payment made during the
    // read leaves the body at most newer than its key, never older.
    list_cache_.keep(day.date, generation, body);
  }
  return json_response(http::status::ok, body);
}

Response Routes::summary() {
  return json_response(http::status::ok, to_json(service_.summary_of(service_.today())));
}

void Routes::record_payment(const Request& request, const Caller& caller, const Respond& respond) {
  // The key is checked on the I/O thread, so a malformed key is refused and counted without
  // queueing a job for the writer.
  auto keyed = read_idempotency_key(request);
  if (!keyed) {
    metrics_.count_payment(PaymentOutcome::refused);
    return respond(error_response(keyed.error()));
  }
  // The body is decoded here, before the job is queued, and the decoded value travels with the
  // job.
  run_on_writer_([this, decoded = decode_object(request.body()), key = keyed.value(), caller,
                  respond, request_id = std::string(request[kRequestIdHeader])] {
    Response response;
    try {
      const auto recorded = service_.record_payment(decoded, key, caller);
      // A payment given again under its key was created by an earlier request.
      const bool replayed = recorded && recorded.value().replayed;
      metrics_.count_payment(!recorded  ? PaymentOutcome::refused
                             : replayed ? PaymentOutcome::replayed
                                        : PaymentOutcome::recorded);
      // A first recording answers 201 Created and a replay under the same key answers 200, both
      // with the transaction the service returns; a refusal is answered with the service's error.
      response = recorded ? json_response(replayed ? http::status::ok : http::status::created,
                                          to_json(recorded.value().transaction))
                          : error_response(recorded.error());
    } catch (const StoreUnavailable& e) {
      // Possibly committed: the client's retry under its key tells.
      metrics_.database_error();
      // The job does not capture the request's own target, so the log names the route's fixed
      // path.
      response = unavailable("POST", "/api/transactions", e, request_id);
    } catch (const std::exception& e) {
      metrics_.database_error();
      log_failure("POST", "/api/transactions", 500, e.what(), request_id);
      response = error_response({500, "The payment could not be recorded; nothing was saved"});
    }
    respond(std::move(response));
  });
}

}  // namespace collections
