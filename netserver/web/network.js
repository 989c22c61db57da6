// The network page: a marker for every station heard from in the last 24
// hours, the table of the same stations a page at a time, sorted and paged
// in place, and both brought up to date every minute from /api/v1/stations
// without reloading the page. Station texts only ever reach the page as text
// (textContent), never as markup. The page's language (English or Slovak)
// is the one the server chose, read from <html lang>.
'use strict';

(function () {
  const DAY = 24 * 3600 * 1000;
  const REFRESH = 60 * 1000;

  const mapBox = document.getElementById('map');
  const table = document.getElementById('stations');
  if (!mapBox || !table) return;

  let sort = table.dataset.sort || 'name';
  let page = Number(table.dataset.page) || 1;
  const pageRows = Number(table.dataset.pageRows) || 200;
  let stations = [];

  const slovak = document.documentElement.lang === 'sk';
  const say = slovak ? {
    points: ['S', 'SSV', 'SV', 'VSV', 'V', 'VJV', 'JV', 'JJV', 'J', 'JJZ', 'JZ', 'ZJZ', 'Z', 'ZSZ', 'SZ', 'SSZ'],
    north: 's. š.', south: 'j. š.', east: 'v. d.', west: 'z. d.',
    count: (n) => n + ' ' + (n === 1 ? 'stanica' : (n >= 2 && n <= 4 ? 'stanice' : 'staníc')),
    ago: (text) => 'pred ' + text,
    lastReading: 'Posledné meranie', temperature: 'Teplota', humidity: 'Vlhkosť', pressure: 'Tlak', wind: 'Vietor',
    range: (first, last, all) => 'Stanice ' + first + '–' + last + ' z ' + all,
    previous: '← Predchádzajúca', next: 'Ďalšia →',
    noMap: 'Mapu sa nepodarilo načítať.',
    updated: (time) => 'Aktualizované o ' + time + ' podľa vašich hodín; znova o minútu.',
    unreachable: 'Server je nedostupný; skúsim to znova o minútu.'
  } : {
    points: ['N', 'NNE', 'NE', 'ENE', 'E', 'ESE', 'SE', 'SSE', 'S', 'SSW', 'SW', 'WSW', 'W', 'WNW', 'NW', 'NNW'],
    north: 'N', south: 'S', east: 'E', west: 'W',
    count: (n) => n === 1 ? '1 station' : n + ' stations',
    ago: (text) => text + ' ago',
    lastReading: 'Last reading', temperature: 'Temperature', humidity: 'Humidity', pressure: 'Pressure', wind: 'Wind',
    range: (first, last, all) => 'Stations ' + first + '–' + last + ' of ' + all,
    previous: '← Previous', next: 'Next →',
    noMap: 'The map could not be loaded.',
    updated: (time) => 'Updated at ' + time + ' by your clock; again every minute.',
    unreachable: 'Could not reach the server; trying again in a minute.'
  };

  function fixed(value, decimals) {
    if (value === undefined || value === null) return '--';
    const text = Number(value).toFixed(decimals);
    return /^-0(\.0*)?$/.test(text) ? text.substring(1) : text;
  }

  function compass(degrees) {
    return say.points[Math.round((((degrees % 360) + 360) % 360) / 22.5) % 16];
  }

  function windText(latest) {
    if (latest.wind === undefined) return '--';
    let text = fixed(latest.wind, 1);
    if (latest.direction !== undefined) text += ' ' + compass(latest.direction);
    return text;
  }

  function placeText(s) {
    if (s.latitude === null || s.longitude === null) return '--';
    let text = fixed(Math.abs(s.latitude), 2) + '° ' + (s.latitude < 0 ? say.south : say.north) + ', '
      + fixed(Math.abs(s.longitude), 2) + '° ' + (s.longitude < 0 ? say.west : say.east);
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

  // "?sort=name&page=2", as the server writes it.
  function pageLink(order, number) {
    return '?sort=' + order + (number > 1 ? '&page=' + number : '');
  }

  // The first, the last, and two pages on each side of this one.
  function renderPager(count, pages) {
    const pager = document.getElementById('pager');
    if (!pager) return;
    pager.hidden = pages <= 1;
    pager.textContent = '';
    if (pages <= 1) return;
    const add = (element) => { pager.appendChild(element); pager.appendChild(document.createTextNode(' ')); };
    const link = (number, text, rel) => {
      const a = document.createElement('a');
      a.href = pageLink(sort, number);
      a.textContent = text;
      a.dataset.page = String(number);
      if (rel) a.rel = rel;
      if (number === page && !rel) a.setAttribute('aria-current', 'page');
      add(a);
    };
    const range = document.createElement('span');
    range.className = 'pager-range';
    range.textContent = say.range((page - 1) * pageRows + 1, Math.min(count, page * pageRows), count);
    add(range);
    if (page > 1) link(page - 1, say.previous, 'prev');
    let shown = 0;
    for (let p = 1; p <= pages; ++p) {
      if (p !== 1 && p !== pages && Math.abs(p - page) > 2) continue;
      if (shown && p > shown + 1) {
        const gap = document.createElement('span');
        gap.className = 'gap';
        gap.textContent = '…';
        add(gap);
      }
      link(p, String(p));
      shown = p;
    }
    if (page < pages) link(page + 1, say.next, 'next');
  }

  function renderTable(now) {
    const all = sorted(stations);
    const pages = Math.max(1, Math.ceil(all.length / pageRows));
    page = Math.min(Math.max(1, page), pages);
    const body = document.createElement('tbody');
    for (const s of all.slice((page - 1) * pageRows, page * pageRows)) {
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
    table.dataset.page = String(page);
    const down = sort.charAt(0) === '-';
    const key = down ? sort.substring(1) : sort;
    for (const th of table.tHead.rows[0].cells) {
      const current = th.dataset.key === key;
      if (current) th.setAttribute('aria-sort', down ? 'descending' : 'ascending');
      else th.removeAttribute('aria-sort');
      th.firstElementChild.href = pageLink((current && !down ? '-' : '') + th.dataset.key, 1);
    }
    renderPager(all.length, pages);
    const count = document.getElementById('station-count');
    if (count) count.textContent = say.count(stations.length);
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
      [say.lastReading, say.ago(ageText((now - s.seen) / 1000))],
      [say.temperature, fixed(s.latest.temperature, 1) + ' °C'],
      [say.humidity, fixed(s.latest.humidity, 0) + ' %'],
      [say.pressure, fixed(s.latest.pressure, 1) + ' hPa'],
      [say.wind, windText(s.latest) + (s.latest.wind === undefined ? '' : ' m/s')]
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

  // Thousands of markers: circles on one canvas, and one popup and one
  // tooltip for all of them, filled when a marker is chosen or pointed at.
  let popup = null;
  let tooltip = null;

  function openPopup(marker) {
    popup.setLatLng(marker.getLatLng()).setContent(popupFor(marker.station, Date.now()));
    map.openPopup(popup);
  }

  function startMap() {
    if (typeof L === 'undefined') {
      mapBox.textContent = say.noMap;
      return;
    }
    map = L.map(mapBox, { preferCanvas: true, worldCopyJump: true }).setView([48.7, 19.5], 4);
    const tiles = mapBox.dataset.tiles;
    if (tiles) {
      L.tileLayer(tiles, { maxZoom: 18, attribution: mapBox.dataset.attribution || '' }).addTo(map);
    }
    popup = L.popup();
    tooltip = L.tooltip({ direction: 'top', offset: [0, -8] });
    layer = L.featureGroup().addTo(map);
    layer.on('click', (event) => openPopup(event.layer));
    layer.on('mouseover', (event) => {
      const s = event.layer.station;
      tooltip.setLatLng(event.layer.getLatLng())
        .setContent(s.name + (s.latest.temperature === undefined ? '' : ' ' + fixed(s.latest.temperature, 1) + ' °C'));
      map.openTooltip(tooltip);
    });
    layer.on('mouseout', () => map.closeTooltip(tooltip));
  }

  function renderMap() {
    if (!map) return;
    const style = palette();
    const accent = style.getPropertyValue('--accent').trim() || '#0a58a8';
    const edge = style.getPropertyValue('--surface').trim() || '#ffffff';
    const markers = [];
    const points = [];
    for (const s of stations) {
      if (s.latitude === null || s.longitude === null) continue;
      const marker = L.circleMarker([s.latitude, s.longitude], {
        radius: 8, weight: 2, color: edge, fillColor: accent, fillOpacity: 0.9
      });
      marker.station = s;
      markers.push(marker);
      points.push([s.latitude, s.longitude]);
    }
    // Swapped in one go, so the canvas is drawn once.
    map.removeLayer(layer);
    layer.clearLayers();
    for (const marker of markers) layer.addLayer(marker);
    layer.addTo(map);
    mapBox.dataset.markers = String(markers.length);
    if (!fitted && points.length) {
      map.fitBounds(points, { padding: [24, 24], maxZoom: 10 });
      fitted = true;
    }
  }

  // For the page's tests and for anyone curious: the markers drawn.
  window.orvantaMap = {
    markers: () => (layer ? layer.getLayers().map((m) => ({ name: m.station.name, lat: m.getLatLng().lat, lng: m.getLatLng().lng })) : []),
    open: (name) => {
      if (!layer) return false;
      const marker = layer.getLayers().find((m) => m.station.name === name);
      if (!marker) return false;
      openPopup(marker);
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
      // The page and the order the reader is on stay; the rows are
      // this minute's.
      renderTable(now);
      renderMap();
      const time = new Date(now);
      status(say.updated(String(time.getHours()).padStart(2, '0') + ':' + String(time.getMinutes()).padStart(2, '0')));
      document.body.dataset.refreshed = String(now);
    } catch (error) {
      status(say.unreachable);
    }
  }

  table.tHead.addEventListener('click', (event) => {
    const link = event.target.closest('a');
    if (!link || !stations.length) return;
    event.preventDefault();
    const key = link.parentElement.dataset.key;
    sort = sort === key ? '-' + key : key;
    page = 1;
    renderTable(Date.now());
    history.replaceState(null, '', pageLink(sort, page));
  });

  // Another page of the table without loading the map again.
  const pager = document.getElementById('pager');
  if (pager) {
    pager.addEventListener('click', (event) => {
      const link = event.target.closest('a[data-page]');
      if (!link || !stations.length) return;
      event.preventDefault();
      page = Number(link.dataset.page);
      renderTable(Date.now());
      history.replaceState(null, '', pageLink(sort, page));
      table.scrollIntoView({ block: 'start' });
    });
  }

  startMap();
  refresh();
  setInterval(refresh, REFRESH);
})();
