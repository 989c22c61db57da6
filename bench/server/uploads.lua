-- wrk script: uploads from many simulated stations, each connection its own
-- set of stations, every request a new reading (its own dateutc), so every
-- upload is a new row. Run through bench/server/run, which starts the server
-- with --min-interval 0 and reads the figures.
local counter = 0
local stations = tonumber(os.getenv("ORVANTA_BENCH_STATIONS") or "2000")
local start = os.time() - 60 * 86400
local thread_id = 0
local threads = {}

function setup(thread)
  thread:set("id", thread_id)
  thread_id = thread_id + 1
  table.insert(threads, thread)
end

function init(args)
  counter = 0
  wrk.method = "POST"
  wrk.headers["Content-Type"] = "application/x-www-form-urlencoded"
end

-- ORVANTA_BENCH_DELAY_MS paces each connection (500 connections at 250 ms
-- make about 2000 uploads a second); without it wrk sends as fast as the
-- server answers.
local pause = tonumber(os.getenv("ORVANTA_BENCH_DELAY_MS") or "0")
if pause > 0 then
  function delay()
    return pause
  end
end

function request()
  counter = counter + 1
  local n = id * 100000000 + counter
  local station = "bench" .. (n % stations)
  -- A second apart per station: never the same station and time twice.
  local t = start + math.floor(n / stations) + id * 1000000
  local body = "ccc=tqlemin&latitude=48.1&longitude=17.1&altitude=100&temperature=12.5&pressure=1010"
    .. "&humidity=60&wind=2&direction=180&timezone=1&username=" .. station
    .. "&dateutc=" .. os.date("!%Y-%m-%d%%20%H%%3A%M%%3A%S", t)
  return wrk.format(nil, "/orvanta/add.php", nil, body)
end

function done(summary, latency, requests)
  local non2xx = summary.errors.status
  io.write(string.format("requests %d\nnon2xx %d\nsocket_errors %d\nseconds %.2f\n",
    summary.requests, non2xx,
    summary.errors.connect + summary.errors.read + summary.errors.write + summary.errors.timeout,
    summary.duration / 1e6))
  io.write(string.format("p50_ms %.2f\np99_ms %.2f\nmax_ms %.2f\n",
    latency:percentile(50) / 1000, latency:percentile(99) / 1000, latency.max / 1000))
end
