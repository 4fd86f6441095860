-- wrk script: every request adds a name never seen before, so each one is a real
-- insert and a commit. The private code comes as the script's first argument; a
-- second one, when given, starts every name (for several wrk at once).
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
  ok = 0
  refused = 0
end

function request()
  counter = counter + 1
  local path = "/lb/" .. code .. "/add/" .. prefix .. tid .. "n" .. counter .. "/" .. (counter * 7919 % 5000) .. "/" .. (counter % 66)
  return wrk.format("GET", path)
end

function response(status, headers, body)
  if status == 200 and body == "OK" then ok = ok + 1 else refused = refused + 1 end
end

function done(summary, latency, requests)
  local total_ok, total_refused = 0, 0
  for _, t in ipairs(threads) do
    total_ok = total_ok + t:get("ok")
    total_refused = total_refused + t:get("refused")
  end
  io.write(string.format("adds_ok %d\nadds_refused %d\n", total_ok, total_refused))
end
