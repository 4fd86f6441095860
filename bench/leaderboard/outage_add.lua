-- wrk script for the outage run: adds of new names as fast as the service answers,
-- as clients that resend a failed add would, counting the replies by status.
-- Arguments: the private code, a prefix that keeps the names of each run apart.
local threads = {}
local next_id = 0

function setup(thread)
  thread:set("tid", next_id)
  next_id = next_id + 1
  table.insert(threads, thread)
end

function init(args)
  code = args[1]
  prefix = args[2] or "o"
  counter = 0
  ok, unavailable, failed, other = 0, 0, 0, 0
end

function request()
  counter = counter + 1
  return wrk.format("GET", "/lb/" .. code .. "/add/" .. prefix .. tid .. "n" .. counter .. "/" .. (counter % 5000) .. "/1")
end

function response(status, headers, body)
  if status == 200 then ok = ok + 1
  elseif status == 503 then unavailable = unavailable + 1
  elseif status == 500 then failed = failed + 1
  else other = other + 1 end
end

function done(summary, latency, requests)
  local t_ok, t_503, t_500, t_other = 0, 0, 0, 0
  for _, t in ipairs(threads) do
    t_ok = t_ok + t:get("ok")
    t_503 = t_503 + t:get("unavailable")
    t_500 = t_500 + t:get("failed")
    t_other = t_other + t:get("other")
  end
  io.write(string.format("replies 200:%d 503:%d 500:%d other:%d\n", t_ok, t_503, t_500, t_other))
end
