// The network page: a marker for every station heard from in the last 24
// hours, the table of the same stations sorted in place, and both brought
// up to date every minute from /api/v1/stations without reloading the page.
// Station texts only ever reach the page as text (textContent), never as
// markup.
'use strict';

(function () {
  const DAY = 24 * 3600 * 1000;
  const REFRESH = 60 * 1000;

  const mapBox = document.getElementById('map');
  const table = document.getElementById('stations');
  if (!mapBox || !table) return;

  let sort = table.dataset.sort || 'name';
  let stations = [];
  let refreshed = false;

  function fixed(value, decimals) {
    if (value === undefined || value === null) return '--';
    const text = Number(value).toFixed(decimals);
    return /^-0(\.0*)?$/.test(text) ? text.substring(1) : text;
  }

  function compass(degrees) {
    const points = ['N', 'NNE', 'NE', 'ENE', 'E', 'ESE', 'SE', 'SSE', 'S', 'SSW', 'SW', 'WSW', 'W', 'WNW', 'NW', 'NNW'];
    return points[Math.round((((degrees % 360) + 360) % 360) / 22.5) % 16];
  }

  function windText(latest) {
    if (latest.wind === undefined) return '--';
    let text = fixed(latest.wind, 1);
    if (latest.direction !== undefined) text += ' ' + compass(latest.direction);
    return text;
  }

  function placeText(s) {
    if (s.latitude === null || s.longitude === null) return '--';
    let text = fixed(Math.abs(s.latitude), 2) + '° ' + (s.latitude < 0 ? 'S' : 'N') + ', '
      + fixed(Math.abs(s.longitude), 2) + '° ' + (s.longitude < 0 ? 'W' : 'E');
    if (s.altitude !== null) text += ', ' + fixed(s.altitude, 0) + ' m';
    return text;
  }

  function ageText(seconds) {
    seconds = Math.max(0, Math.floor(seconds));
    if (seconds < 60) return seconds + ' s';
    if (seconds < 3600) return Math.floor(seconds / 60) + ' min';
    if (seconds < 86400) {
      const minutes = Math.floor((seconds % 3600) / 60);
      return Math.floor(seconds / 3600) + ' h' + (minutes ? ' ' + minutes + ' min' : '');
    }
    const hours = Math.floor((seconds % 86400) / 3600);
    return Math.floor(seconds / 86400) + ' d' + (hours ? ' ' + hours + ' h' : '');
  }

  function stationUrl(name) {
    return '/orvanta/orvanta.php?station=' + encodeURIComponent(name);
  }

  function sortValue(s, key) {
    switch (key) {
    case 'age': return -s.seen;
    case 'place': return s.latitude;
    case 'temperature': case 'humidity': case 'pressure': case 'wind':
      return s.latest[key] === undefined ? null : s.latest[key];
    default: return null;
    }
  }

  function sorted(list) {
    const down = sort.charAt(0) === '-';
    const key = down ? sort.substring(1) : sort;
    const byName = (a, b) => a.name.localeCompare(b.name, undefined, { sensitivity: 'base' });
    return list.slice().sort((a, b) => {
      if (key !== 'name') {
        const x = sortValue(a, key);
        const y = sortValue(b, key);
        if (x !== null && y === null) return -1;
        if (x === null && y !== null) return 1;
        if (x !== null && y !== null && x !== y) return down ? y - x : x - y;
      }
      return key === 'name' && down ? byName(b, a) : byName(a, b);
    });
  }

  function cell(tag, key, text, numeric) {
    const element = document.createElement(tag);
    if (numeric) element.className = 'num';
    element.textContent = text;
    return element;
  }

  function renderTable(now) {
    const body = document.createElement('tbody');
    for (const s of sorted(stations)) {
      const row = document.createElement('tr');
      row.dataset.station = s.name;
      const name = document.createElement('th');
      name.scope = 'row';
      const link = document.createElement('a');
      link.href = stationUrl(s.name);
      link.textContent = s.name;
      name.appendChild(link);
      row.appendChild(name);
      row.appendChild(cell('td', 'place', placeText(s)));
      row.appendChild(cell('td', 'age', ageText((now - s.seen) / 1000)));
      row.appendChild(cell('td', 'temperature', fixed(s.latest.temperature, 1), true));
      row.appendChild(cell('td', 'humidity', fixed(s.latest.humidity, 0), true));
      row.appendChild(cell('td', 'pressure', fixed(s.latest.pressure, 1), true));
      row.appendChild(cell('td', 'wind', windText(s.latest), true));
      body.appendChild(row);
    }
    table.replaceChild(body, table.tBodies[0]);
    table.dataset.sort = sort;
    const down = sort.charAt(0) === '-';
    const key = down ? sort.substring(1) : sort;
    for (const th of table.tHead.rows[0].cells) {
      const current = th.dataset.key === key;
      if (current) th.setAttribute('aria-sort', down ? 'descending' : 'ascending');
      else th.removeAttribute('aria-sort');
      th.firstElementChild.href = '?sort=' + (current && !down ? '-' : '') + th.dataset.key;
    }
    const count = document.getElementById('station-count');
    if (count) count.textContent = stations.length === 1 ? '1 station' : stations.length + ' stations';
    const none = document.getElementById('no-stations');
    if (none) none.hidden = stations.length > 0;
  }

  // ---- the map
  let map = null;
  let layer = null;
  let fitted = false;
  const palette = () => getComputedStyle(document.documentElement);

  function popupFor(s, now) {
    const box = document.createElement('div');
    const link = document.createElement('a');
    link.className = 'popup-name';
    link.href = stationUrl(s.name);
    link.textContent = s.name;
    box.appendChild(link);
    const list = document.createElement('dl');
    const rows = [
      ['Last reading', ageText((now - s.seen) / 1000) + ' ago'],
      ['Temperature', fixed(s.latest.temperature, 1) + ' °C'],
      ['Humidity', fixed(s.latest.humidity, 0) + ' %'],
      ['Pressure', fixed(s.latest.pressure, 1) + ' hPa'],
      ['Wind', windText(s.latest) + (s.latest.wind === undefined ? '' : ' m/s')]
    ];
    for (const [label, value] of rows) {
      const dt = document.createElement('dt');
      dt.textContent = label;
      const dd = document.createElement('dd');
      dd.textContent = value;
      list.appendChild(dt);
      list.appendChild(dd);
    }
    box.appendChild(list);
    return box;
  }

  function startMap() {
    if (typeof L === 'undefined') {
      mapBox.textContent = 'The map could not be loaded.';
      return;
    }
    map = L.map(mapBox, { preferCanvas: true, worldCopyJump: true }).setView([48.7, 19.5], 4);
    const tiles = mapBox.dataset.tiles;
    if (tiles) {
      L.tileLayer(tiles, { maxZoom: 18, attribution: mapBox.dataset.attribution || '' }).addTo(map);
    }
    layer = L.layerGroup().addTo(map);
  }

  function renderMap(now) {
    if (!map) return;
    layer.clearLayers();
    const style = palette();
    const accent = style.getPropertyValue('--accent').trim() || '#0a58a8';
    const edge = style.getPropertyValue('--surface').trim() || '#ffffff';
    const points = [];
    let markers = 0;
    for (const s of stations) {
      if (s.latitude === null || s.longitude === null) continue;
      const marker = L.circleMarker([s.latitude, s.longitude], {
        radius: 8, weight: 2, color: edge, fillColor: accent, fillOpacity: 0.9
      });
      marker.bindPopup(() => popupFor(s, Date.now()));
      marker.bindTooltip(s.name + (s.latest.temperature === undefined ? '' : ' ' + fixed(s.latest.temperature, 1) + ' °C'));
      marker.stationName = s.name;
      layer.addLayer(marker);
      points.push([s.latitude, s.longitude]);
      markers += 1;
    }
    mapBox.dataset.markers = String(markers);
    if (!fitted && points.length) {
      map.fitBounds(points, { padding: [24, 24], maxZoom: 10 });
      fitted = true;
    }
  }

  // For the page's tests and for anyone curious: the markers drawn.
  window.orvantaMap = {
    markers: () => (layer ? layer.getLayers().map((m) => ({ name: m.stationName, lat: m.getLatLng().lat, lng: m.getLatLng().lng })) : []),
    open: (name) => {
      if (!layer) return false;
      const marker = layer.getLayers().find((m) => m.stationName === name);
      if (!marker) return false;
      marker.openPopup();
      return true;
    },
    refresh: () => refresh()
  };

  function status(text) {
    const element = document.getElementById('updated');
    if (element) element.textContent = text;
  }

  async function refresh() {
    try {
      const response = await fetch(mapBox.dataset.stationsUrl, { cache: 'no-store' });
      if (!response.ok) throw new Error(response.status);
      const list = await response.json();
      const now = Date.now();
      stations = list
        .filter((s) => s.last_seen)
        .map((s) => Object.assign(s, { seen: Date.parse(s.last_seen) }))
        .filter((s) => s.seen > now - DAY);
      // The server's own table is current on the first load: a second
      // build of thousands of rows would only cost time.
      if (refreshed || sort !== (table.dataset.sort || 'name')
          || table.tBodies[0].rows.length !== stations.length) renderTable(now);
      refreshed = true;
      renderMap(now);
      const time = new Date(now);
      status('Updated at ' + String(time.getHours()).padStart(2, '0') + ':' + String(time.getMinutes()).padStart(2, '0')
        + ' by your clock; again every minute.');
      document.body.dataset.refreshed = String(now);
    } catch (error) {
      status('Could not reach the server; trying again in a minute.');
    }
  }

  table.tHead.addEventListener('click', (event) => {
    const link = event.target.closest('a');
    if (!link || !stations.length) return;
    event.preventDefault();
    const key = link.parentElement.dataset.key;
    sort = sort === key ? '-' + key : key;
    renderTable(Date.now());
    history.replaceState(null, '', '?sort=' + sort);
  });

  startMap();
  refresh();
  setInterval(refresh, REFRESH);
})();
