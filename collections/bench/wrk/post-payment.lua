-- POST /api/transactions: small payments rotating over N invoices ("-- N",
-- default 900) and the three channels; each request records one payment.
package.path = (debug.getinfo(1, "S").source:match("@?(.*/)") or "./") .. "?.lua;" .. package.path
local c = require("common")
setup = c.setup
local channels = { "cash", "card", "momo" }
local n, i = 900, 0
function init(args) n, i = c.rotation(args) end
function request()
  i = i + 1
  local body = string.format(
    '{"invoiceId":"INV-2024-%05d","channel":"%s","amount":0.%02d,"reference":"BENCH-%d-%d","agent":"Agent %d"}',
    (i - 1) % n + 1, channels[i % 3 + 1], 5 + i % 90, tid or 0, i, i % 10)
  return wrk.format("POST", "/api/transactions", c.headers, body)
end
