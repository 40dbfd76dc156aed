-- Shared by the scripts: every request carries what the desk's web view sends.
local M = {}
M.origin = os.getenv("BENCH_ORIGIN") or "zuvo://localhost"
M.headers = { ["Content-Type"] = "application/json", ["Origin"] = M.origin }
-- Each wrk thread starts at its own offset so threads do not walk the same ids in step.
local next_id = 0
function M.setup(thread)
  thread:set("tid", next_id)
  next_id = next_id + 1
end
return M
