-- wrk script: every request adds a name never seen before, so each one is a real
-- insert and a commit. Arguments: the private code, and a prefix for the names (to
-- keep those of several runs at once apart; default "w"). Reports the adds taken and
-- refused, and the replies by status.
local threads = {}
local next_id = 0

function setup(thread)
  thread:set("tid", next_id)
  next_id = next_id + 1
  table.insert(threads, thread)
end

function init(args)
  code = args[1]
  prefix = args[2] or "w"
  counter = 0
  ok, refused = 0, 0
  unavailable, failed = 0, 0
end

function request()
  counter = counter + 1
  local path = "/lb/" .. code .. "/add/" .. prefix .. tid .. "n" .. counter .. "/" .. (counter * 7919 % 5000) .. "/" .. (counter % 66)
  return wrk.format("GET", path)
end

function response(status, headers, body)
  if status == 200 and body == "OK" then ok = ok + 1 else refused = refused + 1 end
  if status == 503 then unavailable = unavailable + 1 elseif status == 500 then failed = failed + 1 end
end

function done(summary, latency, requests)
  local t = {ok = 0, refused = 0, unavailable = 0, failed = 0}
  for _, thread in ipairs(threads) do
    for k, _ in pairs(t) do t[k] = t[k] + thread:get(k) end
  end
  io.write(string.format("adds_ok %d\nadds_refused %d\n", t.ok, t.refused))
  io.write(string.format("replies 200:%d 503:%d 500:%d other:%d\n", t.ok, t.unavailable, t.failed,
                         t.refused - t.unavailable - t.failed))
end
