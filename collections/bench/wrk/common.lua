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
-- The invoice count from wrk's "-- N" (default 900) and this thread's starting point in it.
function M.rotation(args)
  local n = tonumber(args[1]) or 900
  return n, ((tid or 0) * 397) % n
end
return M
