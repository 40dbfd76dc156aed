-- The idempotency keys that came with recorded payments. A client that lost
-- the answer to a payment sends it again under the same key and is given the
-- payment already made instead of a second one. request_sha256 is the SHA-256
-- of the request's canonical form (payment_fingerprint.hpp), to tell a true
-- retry from another payment under a reused key. A key is written in the same
-- transaction as its payment, so neither exists without the other; keys are
-- kept for a day, and older ones are pruned (service.cpp).
CREATE TABLE idempotency_keys (
  key             TEXT    PRIMARY KEY,
  request_sha256  TEXT    NOT NULL,
  transaction_seq INTEGER NOT NULL REFERENCES transactions (seq),
  created_at_ms   INTEGER NOT NULL
) WITHOUT ROWID;

CREATE INDEX idempotency_keys_by_age ON idempotency_keys (created_at_ms);
