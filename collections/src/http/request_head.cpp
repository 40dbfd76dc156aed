/*
 * Checks a request head against HTTP/1.1 rules before its body is read: Host presence and syntax,
 * Transfer-Encoding framing, then Expect values, with the first refusal winning. It also rewrites
 * absolute-form targets to origin form and reports whether 100-continue was asked for. Field lists
 * are split by list_members(), and members_of() merges repeated field lines.
 */
#include "http/request_head.hpp"

#include <algorithm>
#include <vector>

#include "http/field_list.hpp"

namespace collections {
namespace {

namespace http = boost::beast::http;
using boost::beast::iequals;

// The members of every field line of one name, as one list.
std::vector<std::string_view> members_of(const http::request_header<>& head, http::field name) {
  // Repeated lines concatenate in order, so a line "gzip" followed by a line "chunked" reads as
  // gzip, chunked.
  std::vector<std::string_view> members;
  const auto [first, last] = head.equal_range(name);
  for (auto it = first; it != last; ++it) {
    const auto line = list_members(it->value());
    members.insert(members.end(), line.begin(), line.end());
  }
  return members;
}

// Letters, digits and the punctuation in kOthers. '@' is absent, so an authority carrying a user
// is refused.
bool is_reg_name_char(char c) {
  static constexpr std::string_view kOthers = "-._~%!$&'()*+,;=";
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         kOthers.find(c) != std::string_view::npos;
}

bool is_ip_literal_char(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || c == ':' ||
         c == '.';
}

std::optional<ApiError> check_host(const http::request_header<>& head) {
  const auto count = head.count(http::field::host);
  // HTTP/1.0 predates Host; a later version must send exactly one.
  if (count == 0 && head.version() < 11) return std::nullopt;
  if (count == 0) return ApiError{400, "The request has no Host header"};
  if (count > 1) return ApiError{400, "The request has more than one Host header"};
  if (!is_valid_host(head[http::field::host])) {
    return ApiError{400, "The request's Host header is not a valid host"};
  }
  return std::nullopt;
}

// Only chunked framing is understood, and only as the last coding: any other
// last coding leaves the body's end unknown.
std::optional<ApiError> check_transfer_encoding(const http::request_header<>& head) {
  if (head.count(http::field::transfer_encoding) == 0) return std::nullopt;
  if (head.version() < 11) {
    return ApiError{400, "An HTTP/1.0 request cannot use Transfer-Encoding"};
  }
  if (head.count(http::field::content_length) != 0) {
    return ApiError{400, "The request has both Transfer-Encoding and Content-Length"};
  }
  // An empty field value still gives one empty member, which is not chunked and earns the 400.
  const auto codings = members_of(head, http::field::transfer_encoding);
  if (codings.empty() || !iequals(codings.back(), "chunked")) {
    return ApiError{400, "The request's Transfer-Encoding does not end in chunked"};
  }
  // Returns on the first coding before the last: "chunked, chunked" gives 400, and "gzip, chunked"
  // gives 501 naming gzip.
  for (std::size_t i = 0; i + 1 < codings.size(); ++i) {
    if (iequals(codings[i], "chunked")) {
      return ApiError{400, "The request's Transfer-Encoding names chunked twice"};
    }
    return ApiError{501, "The transfer coding " + std::string(codings[i]) + " is not supported"};
  }
  return std::nullopt;
}

std::optional<ApiError> check_expect(const http::request_header<>& head) {
  // Any other member, an empty one included, earns 417.
  for (const auto member : members_of(head, http::field::expect)) {
    if (!iequals(member, "100-continue")) {
      return ApiError{417, "The service cannot meet the expectation in the Expect header"};
    }
  }
  return std::nullopt;
}

}  // namespace

// A bracketed literal must close and be non-empty, and the brackets stay part of name. Otherwise
// name runs to the first ':' and must be non-empty. After it, only ':' and up to five digits may
// follow: "[::1]:8080" passes, "host:123456" fails, and "host:" passes with an empty port.
bool is_valid_host(std::string_view host) {
  std::string_view name = host;
  if (host.starts_with('[')) {
    const auto close = host.find(']');
    if (close == std::string_view::npos || close == 1) return false;
    if (!std::all_of(host.begin() + 1, host.begin() + static_cast<std::ptrdiff_t>(close),
                     is_ip_literal_char)) {
      return false;
    }
    name = host.substr(0, close + 1);
  } else {
    name = host.substr(0, host.find(':'));
    if (name.empty() || !std::all_of(name.begin(), name.end(), is_reg_name_char)) return false;
  }
  auto rest = host.substr(name.size());
  if (rest.empty()) return true;
  if (rest.front() != ':') return false;
  rest.remove_prefix(1);
  return rest.size() <= 5 &&
         std::all_of(rest.begin(), rest.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::optional<ApiError> check_request_head(const http::request_header<>& head) {
  if (auto refusal = check_host(head)) return refusal;
  if (auto refusal = check_transfer_encoding(head)) return refusal;
  return check_expect(head);
}

std::optional<std::string> origin_form_of(std::string_view target) {
  if (target.starts_with('/') || target == "*") return std::nullopt;
  const auto separator = target.find("://");
  if (separator == std::string_view::npos) return std::nullopt;
  const auto scheme = target.substr(0, separator);
  // Gives "" rather than nothing: the target was in absolute form but yields no usable path.
  if (!iequals(scheme, "http") && !iequals(scheme, "https")) return std::string();
  const auto rest = target.substr(separator + 3);
  const auto authority_end = std::min(rest.find_first_of("/?#"), rest.size());
  if (!is_valid_host(rest.substr(0, authority_end))) return std::string();
  const auto path = rest.substr(authority_end);
  if (path.empty() || path.front() != '/') return "/" + std::string(path);
  return std::string(path);
}

bool expects_continue(const http::request_header<>& head) {
  if (head.version() < 11) return false;  // HTTP/1.0 clients do not know the interim answer
  const auto members = members_of(head, http::field::expect);
  return std::any_of(members.begin(), members.end(),
                     [](std::string_view m) { return iequals(m, "100-continue"); });
}

}  // namespace collections
