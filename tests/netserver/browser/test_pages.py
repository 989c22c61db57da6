#!/usr/bin/env python3
"""The network's pages in a real browser.

Starts orvanta-server on 127.0.0.1 with a scratch SQLite database, uploads a
few stations through the real /orvanta/add.php, and drives Debian's headless
chromium through chromium-driver and python3-selenium. Talks to 127.0.0.1
only; the map has no tiles (--tiles none).

    test_pages.py SERVER-PROGRAM                 run the tests
    test_pages.py SERVER-PROGRAM --shots DIR     save screenshots instead
"""

import base64
import datetime
import math
import os
import select
import sqlite3
import subprocess
import sys
import tempfile
import time
import unittest
import urllib.parse
import urllib.request

from selenium import webdriver
from selenium.common.exceptions import TimeoutException
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import WebDriverWait

SERVER_PROGRAM = None
HOSTILE = '<img src=x onerror="document.title=\'pwned\'"><script>document.title="pwned"</script>'
NOW = int(time.time())
# name: latitude, longitude, timezone, temperature at the newest reading
STATIONS = {
    'walker': (48.1486, 17.1077, 1, 21.5),
    'KXYZ1': (48.7164, 21.2611, 1, 18.0),
    'north': (60.1699, 24.9384, 2, 4.5),
}
WALKER_READINGS = 288   # every 5 minutes over the last 24 hours


def walker_temperature(i):
    # A day's swing, below the newest reading so it sorts the same.
    return round(14 + 5 * math.sin(i / 46), 2)


def utc(seconds):
    return datetime.datetime.fromtimestamp(seconds, datetime.timezone.utc).strftime('%Y-%m-%d %H:%M:%S')


class Server:
    def __init__(self):
        self.folder = tempfile.TemporaryDirectory()
        self.database = os.path.join(self.folder.name, 'server.sqlite')
        self.process = subprocess.Popen(
            [SERVER_PROGRAM, '--listen', '127.0.0.1:0', '--database', self.database, '--tiles', 'none',
             '--min-interval', '0'], stderr=subprocess.PIPE, text=True)
        self.url = None
        deadline = time.time() + 20
        while time.time() < deadline and self.url is None:
            ready, _, _ = select.select([self.process.stderr], [], [], 1)
            if ready:
                line = self.process.stderr.readline()
                if 'listening on 127.0.0.1:' in line:
                    port = line.split('listening on 127.0.0.1:')[1].split(',')[0]
                    self.url = 'http://127.0.0.1:' + port
                elif not line:
                    break
        if self.url is None:
            self.stop()
            raise RuntimeError('orvanta-server did not start')

    def upload(self, name, latitude, longitude, timezone, temperature, when, humidity=55, pressure=1013.2, wind=3.5):
        form = urllib.parse.urlencode({
            'ccc': 'tqlemin', 'latitude': '%.8f' % latitude, 'longitude': '%.8f' % longitude, 'altitude': '140',
            'temperature': '%.2f' % temperature, 'pressure': '%.1f' % pressure, 'humidity': '%.0f' % humidity,
            'wind': '%.1f' % wind,
            'direction': '270', 'timezone': str(timezone), 'username': name, 'dateutc': utc(when)}).encode()
        with urllib.request.urlopen(self.url + '/orvanta/add.php', form, timeout=10) as answer:
            assert answer.status == 200, answer.status

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            self.process.wait(10)
        self.folder.cleanup()


def fill(server):
    for name, (lat, lon, zone, temperature) in STATIONS.items():
        server.upload(name, lat, lon, zone, temperature, NOW - 60)
    for i in range(1, WALKER_READINGS):
        lat, lon, zone, _ = STATIONS['walker']
        server.upload('walker', lat, lon, zone, walker_temperature(i), NOW - 60 - i * 300,
                      humidity=60 + 20 * math.cos(i / 46), pressure=1012 + 4 * math.sin(i / 90),
                      wind=abs(4 * math.sin(i / 20)))
    # Heard from two days ago: not on the network page.
    server.upload('quiet', 49.2, 18.7, 1, 12.0, NOW - 2 * 86400)
    # A station whose name came into the database by another way than an
    # upload (the server refuses such names): every page must show it as
    # the characters it is.
    with sqlite3.connect(server.database, timeout=10) as db:
        cursor = db.execute('INSERT INTO stations (name, anonymous, latitude, longitude, timezone, created)'
                            ' VALUES (?, 0, 47.5, 19.05, 1, ?)', (HOSTILE, NOW))
        db.execute('INSERT INTO readings (station_id, reading_time, received, verified, temperature, humidity)'
                   ' VALUES (?, ?, ?, 0, 15.5, 60)', (cursor.lastrowid, NOW - 120, NOW - 120))


def browser():
    options = webdriver.ChromeOptions()
    options.binary_location = '/usr/bin/chromium'
    for argument in ('--headless=new', '--no-sandbox', '--disable-gpu', '--disable-dev-shm-usage',
                     '--no-first-run', '--disable-background-networking', '--disable-component-update',
                     '--disable-sync', '--disable-default-apps', '--window-size=1280,800'):
        options.add_argument(argument)
    options.add_argument('--user-data-dir=' + tempfile.mkdtemp(prefix='orvanta-chromium-'))
    options.set_capability('goog:loggingPrefs', {'browser': 'ALL'})
    return webdriver.Chrome(service=Service(executable_path='/usr/bin/chromedriver'), options=options)


def set_viewport(driver, width, height, mobile, dark=False):
    driver.execute_cdp_cmd('Emulation.setDeviceMetricsOverride',
                           {'width': width, 'height': height, 'deviceScaleFactor': 1, 'mobile': mobile})
    driver.execute_cdp_cmd('Emulation.setEmulatedMedia', {
        'features': [{'name': 'prefers-color-scheme', 'value': 'dark' if dark else 'light'}]})


def wait_for(driver, script, timeout=15):
    return WebDriverWait(driver, timeout).until(lambda d: d.execute_script(script))


class PagesInBrowser(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.server = Server()
        fill(cls.server)
        cls.driver = browser()

    @classmethod
    def tearDownClass(cls):
        cls.driver.quit()
        cls.server.stop()

    def setUp(self):
        set_viewport(self.driver, 1280, 800, False)
        self.driver.get_log('browser')   # start each test with an empty log

    def open_network_page(self, query=''):
        self.driver.get(self.server.url + '/orvanta/orvanta.php' + query)
        wait_for(self.driver, 'return document.body.dataset.refreshed && document.getElementById("map").dataset.markers')

    def severe(self):
        return [entry for entry in self.driver.get_log('browser') if entry['level'] == 'SEVERE']

    def table_names(self):
        return self.driver.execute_script(
            'return [...document.querySelectorAll("#stations tbody tr")].map(r => r.dataset.station)')

    def test_network_page_markers_and_rows(self):
        self.open_network_page()
        shown = sorted(list(STATIONS) + [HOSTILE])
        self.assertEqual(self.severe(), [])
        markers = self.driver.execute_script('return window.orvantaMap.markers()')
        self.assertEqual(sorted(m['name'] for m in markers), shown)
        walker = next(m for m in markers if m['name'] == 'walker')
        self.assertAlmostEqual(walker['lat'], 48.1486, places=4)
        # Drawn on the map's canvas, not only listed.
        self.assertTrue(self.driver.execute_script('return !!document.querySelector("#map canvas.leaflet-zoom-animated")'))
        self.assertEqual(sorted(self.table_names()), shown)
        # The server's own table said the same before the script ran.
        with urllib.request.urlopen(self.server.url + '/orvanta/orvanta.php', timeout=10) as answer:
            html = answer.read().decode()
        self.assertEqual(html.count('<tr data-station='), len(shown))
        self.assertNotIn('data-station="quiet"', html)

    def test_refresh_brings_a_new_station(self):
        self.open_network_page()
        before = self.driver.execute_script('return document.body.dataset.refreshed')
        self.server.upload('latecomer', 50.08, 14.42, 1, 9.0, int(time.time()) - 30)
        self.driver.execute_script('window.orvantaMap.refresh()')
        wait_for(self.driver, 'return document.body.dataset.refreshed !== "%s"' % before)
        self.assertIn('latecomer', self.table_names())
        self.assertIn('latecomer', [m['name'] for m in self.driver.execute_script('return window.orvantaMap.markers()')])
        # The page itself was not reloaded.
        self.assertEqual(self.driver.execute_script('return performance.getEntriesByType("navigation").length'), 1)

    def test_sorting_in_place(self):
        self.open_network_page()
        self.driver.find_element(By.CSS_SELECTOR, 'th[data-key="temperature"] a').click()
        temperatures = self.driver.execute_script(
            'return [...document.querySelectorAll("#stations tbody td:nth-child(4)")].map(c => c.textContent)')
        values = [float(t) for t in temperatures]
        self.assertEqual(values, sorted(values))
        self.assertTrue(self.driver.current_url.endswith('?sort=temperature'))
        self.driver.find_element(By.CSS_SELECTOR, 'th[data-key="temperature"] a').click()
        self.assertEqual(self.driver.find_element(By.CSS_SELECTOR, 'th[data-key="temperature"]').get_attribute('aria-sort'),
                         'descending')
        self.assertEqual(self.table_names()[0], 'walker')

    def test_station_page_charts(self):
        self.driver.get(self.server.url + '/orvanta/orvanta.php?station=walker')
        wait_for(self.driver, 'return document.getElementById("charts").dataset.drawn === "24h"')
        self.assertEqual(self.severe(), [])
        self.assertEqual(self.driver.find_element(By.CSS_SELECTOR, '.readings .value').text, '21.5')
        means = self.driver.execute_script(
            'return Chart.getChart(document.getElementById("chart-temperature")).data.datasets[2].data'
            '.filter(p => p.y !== null).map(p => p.y)')
        stored = [21.5] + [walker_temperature(i) for i in range(1, WALKER_READINGS)]
        self.assertEqual(sorted(means), sorted(stored))
        for quantity in ('humidity', 'pressure', 'wind'):
            points = self.driver.execute_script(
                'return Chart.getChart(document.getElementById("chart-%s")).data.datasets[0].data'
                '.filter(p => p.y !== null).length' % quantity)
            self.assertEqual(points, WALKER_READINGS, quantity)
        self.driver.find_element(By.CSS_SELECTOR, 'button[data-range="1y"]').click()
        wait_for(self.driver, 'return document.getElementById("charts").dataset.drawn === "1y"')
        days = self.driver.execute_script(
            'return Chart.getChart(document.getElementById("chart-temperature")).data.datasets[2].data'
            '.filter(p => p.y !== null).map(p => p.y)')
        self.assertIn(len(days), (1, 2))   # three hours may straddle the station's midnight
        self.assertEqual(self.severe(), [])

    def test_hostile_text_is_shown_as_text(self):
        self.open_network_page()
        cell = self.driver.execute_script(
            'return [...document.querySelectorAll("#stations tbody th")].map(c => c.textContent)')
        self.assertIn(HOSTILE, cell)
        self.assertTrue(self.driver.execute_script('return window.orvantaMap.open(arguments[0])', HOSTILE))
        # textContent: the popup fades in, and Selenium's .text is empty while it does.
        self.assertEqual(self.driver.execute_script(
            'return document.querySelector(".leaflet-popup-content .popup-name").textContent'), HOSTILE)
        with urllib.request.urlopen(self.server.url + '/orvanta/orvanta.php', timeout=10) as answer:
            self.assertNotIn('<img src=x', answer.read().decode())
        self.driver.get(self.server.url + '/orvanta/orvanta.php?station=' + urllib.parse.quote(HOSTILE))
        self.assertEqual(self.driver.find_element(By.TAG_NAME, 'h1').text, HOSTILE)
        for page in (self.driver,):
            self.assertEqual(page.execute_script('return document.querySelectorAll("img[src=x], main script").length'), 0)
            self.assertNotEqual(page.title, 'pwned')
        self.assertEqual(self.severe(), [])

    def test_unknown_station_is_a_page_that_says_so(self):
        self.driver.get(self.server.url + '/orvanta/orvanta.php?station=nobody')
        self.assertEqual(self.driver.find_element(By.TAG_NAME, 'h1').text, 'No such station')
        self.assertIn('nobody', self.driver.find_element(By.TAG_NAME, 'main').text)

    def test_phone_width(self):
        set_viewport(self.driver, 360, 740, True)
        for path in ('/orvanta/orvanta.php', '/orvanta/orvanta.php?station=walker', '/orvanta/navod.php'):
            self.driver.get(self.server.url + path)
            time.sleep(0)   # the layout is synchronous; scripts may still add rows below
            if path == '/orvanta/orvanta.php':
                wait_for(self.driver, 'return document.body.dataset.refreshed')
            if 'station=' in path:
                wait_for(self.driver, 'return document.getElementById("charts").dataset.drawn')
            width = self.driver.execute_script('return document.documentElement.scrollWidth')
            self.assertLessEqual(width, 360, path)

    def test_tutorial_in_slovak(self):
        self.driver.execute_cdp_cmd('Network.enable', {})
        self.driver.execute_cdp_cmd('Network.setExtraHTTPHeaders', {'headers': {'Accept-Language': 'sk'}})
        try:
            self.driver.get(self.server.url + '/orvanta/navod.php')
            self.assertEqual(self.driver.execute_script('return document.documentElement.lang'), 'sk')
            self.assertEqual(self.driver.find_element(By.TAG_NAME, 'h1').text, 'Ako pripojiť svoju stanicu')
        finally:
            self.driver.execute_cdp_cmd('Network.setExtraHTTPHeaders', {'headers': {}})
        self.driver.get(self.server.url + '/orvanta/navod.php')
        self.assertEqual(self.driver.execute_script('return document.documentElement.lang'), 'en')


def screenshots(folder):
    os.makedirs(folder, exist_ok=True)
    server = Server()
    driver = None
    try:
        fill(server)
        driver = browser()
        pages = {'network': '/orvanta/orvanta.php', 'station': '/orvanta/orvanta.php?station=walker',
                 'tutorial': '/orvanta/navod.php'}
        for dark in (False, True):
            for device, (width, height, mobile) in {'desktop': (1280, 800, False), 'phone': (360, 740, True)}.items():
                set_viewport(driver, width, height, mobile, dark)
                for name, path in pages.items():
                    driver.get(server.url + path)
                    try:
                        if name == 'network':
                            wait_for(driver, 'return document.body.dataset.refreshed')
                        if name == 'station':
                            wait_for(driver, 'return document.getElementById("charts").dataset.drawn')
                    except TimeoutException:
                        pass
                    time.sleep(0.3)
                    target = os.path.join(folder, '%s-%s-%s.png' % (name, device, 'dark' if dark else 'light'))
                    shot = driver.execute_cdp_cmd('Page.captureScreenshot', {'captureBeyondViewport': False})
                    with open(target, 'wb') as out:
                        out.write(base64.b64decode(shot['data']))
                    print(target)
                    if name == 'station':
                        driver.execute_script('document.getElementById("charts").scrollIntoView()')
                        time.sleep(0.3)
                        target = target.replace('station-', 'charts-')
                        shot = driver.execute_cdp_cmd('Page.captureScreenshot', {'captureBeyondViewport': False})
                        with open(target, 'wb') as out:
                            out.write(base64.b64decode(shot['data']))
                        print(target)
    finally:
        if driver:
            driver.quit()
        server.stop()


if __name__ == '__main__':
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    SERVER_PROGRAM = sys.argv[1]
    if len(sys.argv) == 4 and sys.argv[2] == '--shots':
        screenshots(sys.argv[3])
        sys.exit(0)
    unittest.main(argv=[sys.argv[0]] + sys.argv[2:], verbosity=2)
