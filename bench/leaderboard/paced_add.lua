-- wrk script: adds at a steady pace (with 10 connections, about 100 a second: each
-- waits 100 ms between requests), each a name of its own so the board changes on
-- every add. Argument: the private code.
function init(args)
  code = args[1]
  counter = 0
end

function delay()
  return 100
end

function request()
  counter = counter + 1
  return wrk.format("GET", "/lb/" .. code .. "/add/paced" .. counter .. "/" .. (counter % 5000) .. "/1")
end
