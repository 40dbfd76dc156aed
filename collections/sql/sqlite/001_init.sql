-- Invoices are issued by the hospital and never change except for what has been
-- paid on them. The balance and the status are derived from total and paid, so
-- they can never disagree with each other.
CREATE TABLE invoices (
  seq           INTEGER PRIMARY KEY,
  id            TEXT    NOT NULL UNIQUE,
  patient_id    TEXT    NOT NULL,
  patient_name  TEXT    NOT NULL,
  service       TEXT    NOT NULL,
  total_pesewas INTEGER NOT NULL CHECK (total_pesewas > 0),
  paid_pesewas  INTEGER NOT NULL DEFAULT 0
                CHECK (paid_pesewas >= 0 AND paid_pesewas <= total_pesewas),
  status        TEXT GENERATED ALWAYS AS (
                  CASE WHEN paid_pesewas = 0 THEN 'Unpaid'
                       WHEN paid_pesewas < total_pesewas THEN 'Part-paid'
                       ELSE 'Paid' END) VIRTUAL
);

-- A patient lookup wants the patient's invoices in the order they were issued.
CREATE INDEX invoices_by_patient ON invoices (patient_id, seq);

-- One row per recorded payment. seq gives the public id (TXN-00001) and the
-- order of recording; recorded_at_ms is milliseconds since 1970 in UTC.
CREATE TABLE transactions (
  seq            INTEGER PRIMARY KEY,
  id             TEXT    NOT NULL UNIQUE,
  invoice_seq    INTEGER NOT NULL REFERENCES invoices (seq),
  channel        TEXT    NOT NULL CHECK (channel IN ('cash', 'card', 'momo')),
  reference      TEXT    NOT NULL,
  amount_pesewas INTEGER NOT NULL CHECK (amount_pesewas > 0),
  agent          TEXT    NOT NULL,
  recorded_at_ms INTEGER NOT NULL
);

CREATE INDEX transactions_by_time ON transactions (recorded_at_ms);
CREATE INDEX transactions_by_invoice ON transactions (invoice_seq);
