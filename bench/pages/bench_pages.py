#!/usr/bin/env python3
"""Times the network's pages on a scratch database.

    bench/pages/bench_pages.py build/netserver/orvanta-server

Fills an SQLite database with 10 000 stations heard from in the last hour and
one station with a year of 5-minute readings (105 120), starts
orvanta-server on 127.0.0.1, and measures: the network page and
/api/v1/stations served; the year's series served; the same queries run bare
against the database (Python's sqlite3); and, in headless chromium, the
network page drawn (map markers and table) and the year chart drawn. Prints
the median of several runs. Talks to 127.0.0.1 only.
"""

import os
import sqlite3
import statistics
import sys
import tempfile
import time
import urllib.request

sys.path.insert(0, os.path.join(os.path.dirname(__file__), '..', '..', 'tests', 'netserver', 'browser'))
import test_pages  # noqa: E402  (the browser tests' server and browser set-up)

STATIONS = 10000
YEAR = 365 * 288


def median_ms(action, runs=7):
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        action()
        times.append((time.perf_counter() - start) * 1000)
    return statistics.median(times)


def fill(path, now):
    db = sqlite3.connect(path, timeout=30)
    db.execute('PRAGMA synchronous=OFF')
    with db:
        for i in range(STATIONS):
            cursor = db.execute('INSERT INTO stations (name, anonymous, latitude, longitude, timezone, created)'
                                ' VALUES (?, 0, ?, ?, 1, ?)',
                                ('station%05d' % i, 35 + (i % 100) * 0.3, -10 + (i // 100) * 0.4, now))
            db.execute('INSERT INTO readings (station_id, reading_time, received, verified, temperature, pressure,'
                       ' humidity, wind, direction) VALUES (?, ?, ?, 0, ?, 1013.2, 60, 3.5, 180)',
                       (cursor.lastrowid, now - 60 - i % 3000, now, 10 + i % 20))
        cursor = db.execute("INSERT INTO stations (name, anonymous, latitude, longitude, timezone, created)"
                            " VALUES ('yearly', 0, 48.15, 17.11, 1, ?)", (now,))
        yearly = cursor.lastrowid
        first = now - YEAR * 300
        db.executemany('INSERT INTO readings (station_id, reading_time, received, verified, temperature, pressure,'
                       ' humidity, wind, gust) VALUES (?, ?, ?, 0, ?, ?, ?, ?, ?)',
                       ((yearly, first + k * 300, first + k * 300, 10 + (k % 288) / 20, 1000 + k % 30, 50 + k % 40,
                         (k % 50) / 10, (k % 70) / 10) for k in range(YEAR)))
    db.close()
    return yearly


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    test_pages.SERVER_PROGRAM = sys.argv[1]
    now = int(time.time())
    server = test_pages.Server()
    driver = None
    try:
        print('filling %d stations and a year of 5-minute readings (%d) ...' % (STATIONS, YEAR), flush=True)
        yearly = fill(server.database, now)

        def get(path):
            with urllib.request.urlopen(server.url + path, timeout=60) as answer:
                return answer.read()

        page = get('/orvanta/orvanta.php')
        rows = page.count(b'<tr data-station=')
        print('network page: %d rows, %d KiB' % (rows, len(page) // 1024))
        figures = [
            ('network page served (10 000 stations)', median_ms(lambda: get('/orvanta/orvanta.php'))),
            ('/api/v1/stations served', median_ms(lambda: get('/api/v1/stations'))),
            ('year series served (105 120 readings, 365 buckets)', median_ms(lambda: get('/api/v1/stations/yearly/series?range=1y'))),
            ('24 h series served (288 buckets)', median_ms(lambda: get('/api/v1/stations/yearly/series?range=24h'))),
        ]
        db = sqlite3.connect(server.database, timeout=30)
        bare_series = ('SELECT (reading_time - ?) / ? AS bucket, COUNT(*)'
                       + ''.join(', MIN(%s), MAX(%s), AVG(%s)' % (c, c, c) for c in ('temperature', 'humidity', 'pressure', 'wind', 'gust'))
                       + ' FROM readings WHERE station_id = ? AND reading_time >= ? AND reading_time < ? GROUP BY bucket ORDER BY bucket')
        start = now - 365 * 86400
        figures.append(('the same year query bare (sqlite3)',
                        median_ms(lambda: db.execute(bare_series, (start, 86400, yearly, start, now + 1)).fetchall())))
        bare_stations = ('SELECT s.name, s.anonymous, s.latitude, s.longitude, s.altitude, s.timezone, r.reading_time,'
                         ' r.temperature, r.pressure, r.humidity, r.wind, r.gust, r.direction'
                         ' FROM stations s LEFT JOIN readings r ON r.station_id = s.id AND r.reading_time ='
                         ' (SELECT MAX(x.reading_time) FROM readings x WHERE x.station_id = s.id) ORDER BY s.name')
        figures.append(('the stations query bare (sqlite3)', median_ms(lambda: db.execute(bare_stations).fetchall())))
        db.close()

        driver = test_pages.browser()
        drawn = []
        for _ in range(3):
            driver.get(server.url + '/orvanta/orvanta.php')
            test_pages.wait_for(driver, 'return document.body.dataset.refreshed', 60)
            drawn.append(driver.execute_script('return Number(document.body.dataset.refreshed) - performance.timeOrigin'))
        markers = driver.execute_script('return document.getElementById("map").dataset.markers')
        figures.append(('network page drawn in chromium, %s markers and rows (navigation start to done)' % markers,
                        statistics.median(drawn)))
        driver.get(server.url + '/orvanta/orvanta.php?station=yearly')
        test_pages.wait_for(driver, 'return document.getElementById("charts").dataset.drawn === "24h"', 60)
        year = []
        for _ in range(3):
            driver.execute_script('document.getElementById("charts").dataset.drawn = ""')
            year.append(driver.execute_async_script('''
                const done = arguments[arguments.length - 1];
                const start = performance.now();
                document.querySelector('button[data-range="1y"]').click();
                const poll = () => document.getElementById("charts").dataset.drawn === "1y"
                    ? done(performance.now() - start) : setTimeout(poll, 5);
                poll();'''))
        figures.append(('year charts fetched and drawn in chromium (4 charts)', statistics.median(year)))
        for name, ms in figures:
            print('%-80s %8.1f ms' % (name, ms))
    finally:
        if driver:
            driver.quit()
        server.stop()


if __name__ == '__main__':
    main()
