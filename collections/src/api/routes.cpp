#include "api/routes.hpp"

#include "api/idempotency_header.hpp"
#include "http/error_body.hpp"
#include "http/request_id.hpp"
#include "logs/failure_log.hpp"

namespace collections {

Routes::Routes(CollectionsService& service, RunOnWriter run_on_writer, Metrics& metrics)
    : service_(service), run_on_writer_(std::move(run_on_writer)), metrics_(metrics) {}

void Routes::handle(const RouteMatch& match, Request& request, const Caller& caller,
                    const Respond& respond) {
  switch (match.route) {
    case Route::invoice:
      return respond(invoice(match.argument));
    case Route::transaction:
      return respond(transaction(match.argument));
    case Route::summary:
      return respond(summary());
    case Route::transactions:
      if (request.method() == http::verb::post) {
        return record_payment(request, caller, respond);
      }
      return respond(transactions());
  }
}

Response Routes::invoice(const std::string& query) {
  const auto found = service_.find_invoice(query);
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
  auto body = list_cache_.find(day.date, generation);
  if (!body) {
    auto list = nlohmann::ordered_json::array();
    for (const auto& t : service_.transactions_on(day)) list.push_back(to_json(t));
    body = encode_json(list);
    list_cache_.keep(day.date, generation, body);
  }
  return json_response(http::status::ok, body);
}

Response Routes::summary() {
  return json_response(http::status::ok, to_json(service_.summary_of(service_.today())));
}

void Routes::record_payment(const Request& request, const Caller& caller, const Respond& respond) {
  auto keyed = read_idempotency_key(request);
  if (!keyed) {
    metrics_.count_payment(PaymentOutcome::refused);
    return respond(error_response(keyed.error()));
  }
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
      response = recorded ? json_response(replayed ? http::status::ok : http::status::created,
                                          to_json(recorded.value().transaction))
                          : error_response(recorded.error());
    } catch (const std::exception& e) {
      metrics_.database_error();
      log_failure("POST", "/api/transactions", 500, e.what(), request_id);
      response = error_response({500, "The payment could not be recorded; nothing was saved"});
    }
    respond(std::move(response));
  });
}

}  // namespace collections
