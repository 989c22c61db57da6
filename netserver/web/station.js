// A station's charts: temperature, humidity, pressure and wind over 24
// hours, 7 days, 30 days or a year. The server folds the readings into a
// few hundred buckets (min, max and mean each); a bucket-less stretch is a
// gap in the line, never a value. Times are the station's own zone.
'use strict';

(function () {
  const section = document.getElementById('charts');
  if (!section || typeof Chart === 'undefined') return;

  const zone = Number(section.dataset.timezone || 0);
  const zoneName = section.dataset.zoneName || 'UTC';
  const statusLine = document.getElementById('chart-status');
  const charts = {};
  const GAP = 45 * 60;   // a stretch this long without a reading breaks the line

  function css(name, fallback) {
    return getComputedStyle(document.documentElement).getPropertyValue(name).trim() || fallback;
  }

  function two(n) { return String(n).padStart(2, '0'); }

  // Seconds since the epoch as the station's wall clock.
  function label(seconds, range, withDate) {
    const t = new Date((seconds + zone * 3600) * 1000);
    const date = t.getUTCDate() + '.' + (t.getUTCMonth() + 1) + '.';
    const time = two(t.getUTCHours()) + ':' + two(t.getUTCMinutes());
    if (withDate) return t.getUTCFullYear() + '-' + two(t.getUTCMonth() + 1) + '-' + two(t.getUTCDate()) + ' ' + time + ' ' + zoneName;
    if (range === '24h') return time;
    if (range === '7d' || range === '30d') return date;
    return ['Jan', 'Feb', 'Mar', 'Apr', 'May', 'Jun', 'Jul', 'Aug', 'Sep', 'Oct', 'Nov', 'Dec'][t.getUTCMonth()];
  }

  // Ticks on the station's whole hours, midnights or first days of months.
  function wallClockTicks(from, to, range) {
    const ticks = [];
    const offset = zone * 3600;
    if (range === '1y') {
      const t = new Date((from + offset) * 1000);
      let month = Date.UTC(t.getUTCFullYear(), t.getUTCMonth() + 1, 1) / 1000 - offset;
      while (month <= to) {
        ticks.push(month);
        const next = new Date((month + offset) * 1000);
        month = Date.UTC(next.getUTCFullYear(), next.getUTCMonth() + 1, 1) / 1000 - offset;
      }
      return ticks;
    }
    const step = { '24h': 3 * 3600, '7d': 86400, '30d': 5 * 86400 }[range] || 86400;
    for (let t = Math.ceil((from + offset) / step) * step - offset; t <= to; t += step) ticks.push(t);
    return ticks;
  }

  // Points with a null between buckets further apart than a gap.
  function series(data, values) {
    const points = [];
    for (let i = 0; i < data.start.length; ++i) {
      if (i > 0 && data.start[i] - data.start[i - 1] > Math.max(GAP, 2 * data.bucket_seconds)) {
        points.push({ x: (data.start[i - 1] + data.start[i]) / 2, y: null });
      }
      points.push({ x: data.start[i] + data.bucket_seconds / 2, y: values[i] });
    }
    return points;
  }

  function datasets(quantity, data) {
    const line = quantity === 'temperature' ? css('--warm', '#b3261e') : css('--accent', '#0a58a8');
    const band = css('--band', 'rgba(10,88,168,0.16)');
    const common = { pointRadius: 0, borderWidth: 2, spanGaps: false, tension: 0 };
    if (quantity === 'wind') {
      return [
        Object.assign({ label: 'Wind, mean (m/s)', data: series(data, data.wind.mean), borderColor: line }, common),
        Object.assign({ label: 'Gust, highest (m/s)', data: series(data, data.gust.max), borderColor: css('--warm', '#b3261e'), borderDash: [4, 3] }, common),
        Object.assign({ label: 'Wind, highest (m/s)', data: series(data, data.wind.max), borderColor: 'transparent', backgroundColor: band, fill: '-2' }, common)
      ];
    }
    const values = data[quantity];
    const unit = { temperature: '°C', humidity: '%', pressure: 'hPa' }[quantity];
    return [
      Object.assign({ label: 'Lowest (' + unit + ')', data: series(data, values.min), borderColor: 'transparent', borderWidth: 0 }, common, { borderWidth: 0 }),
      Object.assign({ label: 'Highest (' + unit + ')', data: series(data, values.max), borderColor: 'transparent', backgroundColor: band, fill: '-1' }, common, { borderWidth: 0 }),
      Object.assign({ label: 'Mean (' + unit + ')', data: series(data, values.mean), borderColor: line }, common)
    ];
  }

  function draw(quantity, data, range) {
    const canvas = document.getElementById('chart-' + quantity);
    if (!canvas) return;
    const grid = css('--line', '#d5dbe1');
    const text = css('--muted', '#4c5560');
    const from = Date.parse(data.from) / 1000;
    const to = Date.parse(data.to) / 1000;
    const config = {
      type: 'line',
      data: { datasets: datasets(quantity, data) },
      options: {
        animation: false,
        parsing: false,
        normalized: true,
        maintainAspectRatio: false,
        interaction: { mode: 'index', intersect: false },
        scales: {
          x: {
            type: 'linear', min: from, max: to, grid: { color: grid },
            afterBuildTicks: (axis) => { axis.ticks = wallClockTicks(from, to, range).map((value) => ({ value })); },
            ticks: { color: text, maxRotation: 0, autoSkip: true, autoSkipPadding: 12, callback: (v) => label(v, range, false) }
          },
          y: { grid: { color: grid }, ticks: { color: text }, beginAtZero: quantity === 'wind' }
        },
        plugins: {
          legend: { display: quantity === 'wind', labels: { color: text, filter: (item) => item.datasetIndex < 2 } },
          tooltip: { callbacks: { title: (items) => items.length ? label(items[0].parsed.x - data.bucket_seconds / 2, range, true) : '' } }
        }
      }
    };
    if (charts[quantity]) charts[quantity].destroy();
    charts[quantity] = new Chart(canvas, config);
    const points = data.start.length;
    canvas.dataset.points = String(points);
    canvas.dataset.range = range;
  }

  async function show(range) {
    for (const button of section.querySelectorAll('button[data-range]')) {
      button.setAttribute('aria-pressed', String(button.dataset.range === range));
    }
    statusLine.textContent = 'Loading…';
    try {
      const response = await fetch(section.dataset.seriesUrl + '?range=' + encodeURIComponent(range), { cache: 'no-store' });
      if (!response.ok) throw new Error(response.status);
      const data = await response.json();
      for (const quantity of ['temperature', 'humidity', 'pressure', 'wind']) draw(quantity, data, range);
      statusLine.textContent = data.start.length ? '' : 'No readings in this time.';
      section.dataset.drawn = range;
    } catch (error) {
      statusLine.textContent = 'The readings could not be loaded.';
    }
  }

  section.addEventListener('click', (event) => {
    const button = event.target.closest('button[data-range]');
    if (button) show(button.dataset.range);
  });
  show('24h');
})();
