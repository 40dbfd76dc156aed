-- The idempotency keys that came with recorded payments. A client that lost
-- the answer to a payment sends it again under the same key and is given the
-- payment already made instead of a second one. request_sha256 is the SHA-256
-- of the request's canonical form, to tell a true retry from another payment
-- under a reused key. A key is written in the same transaction as its
-- payment, so neither exists without the other; keys are kept for a day, and
-- older ones are pruned. Two processes writing under one key take turns on a
-- transaction-level advisory lock of the key's hash before looking it up.
CREATE TABLE idempotency_keys (
  key             TEXT    PRIMARY KEY,
  request_sha256  TEXT    NOT NULL,
  transaction_seq BIGINT  NOT NULL REFERENCES transactions (seq),
  created_at_ms   BIGINT  NOT NULL
);

CREATE INDEX idempotency_keys_by_age ON idempotency_keys (created_at_ms);
