-- GET /api/invoices/INV-2024-NNNNN, rotating over N invoices ("-- N", default 900).
package.path = (debug.getinfo(1, "S").source:match("@?(.*/)") or "./") .. "?.lua;" .. package.path
local c = require("common")
setup = c.setup
local n, i = 900, 0
function init(args) n, i = c.rotation(args) end
function request()
  i = i % n + 1
  return wrk.format("GET", string.format("/api/invoices/INV-2024-%05d", i), c.headers)
end
