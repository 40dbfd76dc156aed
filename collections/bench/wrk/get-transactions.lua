-- GET /api/transactions: the whole day's list.
package.path = (debug.getinfo(1, "S").source:match("@?(.*/)") or "./") .. "?.lua;" .. package.path
local c = require("common")
wrk.method = "GET"
wrk.path = "/api/transactions"
wrk.headers = c.headers
