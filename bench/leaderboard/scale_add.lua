-- wrk script for a fleet behind a load balancer: every request adds a new name whose
-- score beats most of a full board, so each add is an insert that pushes the lowest
-- entry out. The wrk threads count alike, so equal scores arrive at once on different
-- services, whose order of reaching must then hold. Argument: the private code.
local threads = {}

function setup(thread)
  thread:set("tid", #threads)
  table.insert(threads, thread)
end

function init(args)
  code = args[1]
  counter = 0
  ok = 0
  full = 0
  refused = 0
end

function request()
  counter = counter + 1
  return wrk.format("GET", "/lb/" .. code .. "/add/s" .. tid .. "n" .. counter .. "/" .. (100000 + counter) .. "/" .. (counter % 66))
end

function response(status, headers, body)
  if status == 200 and body == "OK" then
    ok = ok + 1
  elseif status == 409 then
    full = full + 1  -- an equal score reached later does not make a full board
  else
    refused = refused + 1
  end
end

function done(summary, latency, requests)
  local t_ok, t_full, t_refused = 0, 0, 0
  for _, t in ipairs(threads) do
    t_ok = t_ok + t:get("ok")
    t_full = t_full + t:get("full")
    t_refused = t_refused + t:get("refused")
  end
  io.write(string.format("adds_ok %d\nadds_full %d\nadds_refused %d\n", t_ok, t_full, t_refused))
end
