-- POST /api/transactions as post-payment.lua, each under a fresh
-- Idempotency-Key: the cost of keeping a key with every payment. The keys
-- carry a prefix of their own per wrk run, so the warm-up's keys are never
-- sent again (that would be answered from the key, without a commit).
package.path = (debug.getinfo(1, "S").source:match("@?(.*/)") or "./") .. "?.lua;" .. package.path
local c = require("common")
local run_prefix
function setup(thread)
  if not run_prefix then
    local source = io.open("/proc/sys/kernel/random/uuid")
    run_prefix = source and source:read("*l") or tostring(os.time())
    if source then source:close() end
  end
  thread:set("run", run_prefix)
  c.setup(thread)
end
local channels = { "cash", "card", "momo" }
local n, i = 900, 0
local headers = {}
function init(args)
  n, i = c.rotation(args)
  for name, value in pairs(c.headers) do headers[name] = value end
end
function request()
  i = i + 1
  headers["Idempotency-Key"] = string.format("%s-%d-%d", run, tid or 0, i)
  local body = string.format(
    '{"invoiceId":"INV-2024-%05d","channel":"%s","amount":0.%02d,"reference":"BENCH-%d-%d","agent":"Agent %d"}',
    (i - 1) % n + 1, channels[i % 3 + 1], 5 + i % 90, tid or 0, i, i % 10)
  return wrk.format("POST", "/api/transactions", headers, body)
end
