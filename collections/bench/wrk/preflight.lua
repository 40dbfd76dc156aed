-- The preflight the desk's Content-Type header brings about before a payment.
package.path = (debug.getinfo(1, "S").source:match("@?(.*/)") or "./") .. "?.lua;" .. package.path
local c = require("common")
wrk.method = "OPTIONS"
wrk.path = "/api/transactions"
wrk.headers = {
  ["Origin"] = c.origin,
  ["Access-Control-Request-Method"] = "POST",
  ["Access-Control-Request-Headers"] = "content-type",
}
