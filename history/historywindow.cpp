/*
 * A top-level window that charts the quantities of one view over a chosen stretch of time, reading
 * from a shared HistorySource on a single worker thread of its own. A tab picks the view; toggle
 * buttons or two date fields set the base range, and zooming or panning the chart asks for a
 * narrower stretch once the changes settle. Every load goes through requestLoad, which runs one
 * query at a time and keeps only the newest waiting request; finished starts that one or hands the
 * result to present. present keeps the result in m_shown, so a change of units, palette or font
 * redraws without reading again, and fills the chart or a message, the figures beside it and the
 * rain totals.
 */
#include "historywindow.h"

#include "chartstyle.h"
#include "historychart.h"
#include "historychartview.h"
#include "historylog.h"
#include "historysource.h"
#include "zonecalendar.h"

#include "common/clock.h"
#include "common/shownnumbers.h"

#include <QButtonGroup>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QLocale>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStackedWidget>
#include <QTabBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace {

// Pause after the last change of the visible stretch before it is loaded, so a wheel turn or a
// drag that sends many changes costs one query.
constexpr int SettleMs = 120;

QString html(const QString &text)
{
    // The labels here show rich text, so each piece of plain text (titles, errors, formatted
    // values) passes through this and a "<" or "&" shows as itself.
    return text.toHtmlEscaped();
}

// Dates in the fields as the user's language writes them ("13. 12. 2026"),
// with the year in full: two digits would leave the century to guess.
QString dateFieldFormat(const QLocale &locale)
{
    // A format with "yyyy" is kept; otherwise every "yy" becomes "yyyy", so "d.M.yy" turns into
    // "d.M.yyyy".
    QString format = locale.dateFormat(QLocale::ShortFormat);
    if (!format.contains(QLatin1String("yyyy")))
        format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return format;
}

// Wide enough for the widest date of its format in its font, whatever the
// style draws around the text: some (the desktop's GTK one) leave the text
// less room than the size they ask for.
void fitDateField(QDateEdit *edit)
{
    const QFontMetrics metrics(edit->font());
    int widest = 0;
    // Day 28 exists in every month and has two digits, so the twelve dates of one year try each
    // month's name or number at full width.
    for (int month = 1; month <= 12; ++month) {
        const QString text = edit->locale().toString(QDate(2028, month, 28), edit->displayFormat());
        widest = std::max(widest, metrics.horizontalAdvance(text));
    }
    // The field's own margins and the cursor.
    const int needed = widest + 2 * metrics.horizontalAdvance(QLatin1Char(' ')) + 4;
    // The style is asked where it puts the text of an editable, framed combo box of the edit's
    // size, and how much room that leaves.
    QStyleOptionComboBox option;
    option.initFrom(edit);
    option.editable = true;
    option.frame = true;
    option.subControls = QStyle::SC_ComboBoxEditField;
    int width = edit->sizeHint().width();
    const int height = edit->sizeHint().height();
    // Each try widens by what the text still lacks: with 120 needed and a field of 104 at width
    // 130 the next try is 146. After four tries the last width is kept even if still short.
    for (int tries = 0; tries < 4; ++tries) {
        option.rect = QRect(0, 0, width, height);
        const QRect field = edit->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, edit);
        if (field.width() >= needed)
            break;
        width += needed - field.width();
    }
    edit->setMinimumWidth(width);
}

} // namespace

// Tab index and View value are the same, and the list becomes ChartRequest::quantities, from which
// chartKindFor picks the chart; a View outside the cases gives an empty list.
QVector<HistoryQuantity> HistoryWindow::quantitiesOf(View view)
{
    switch (view) {
    case Temperature:
        return {HistoryQuantity::OutdoorTemperature, HistoryQuantity::IndoorTemperature};
    case Humidity:
        return {HistoryQuantity::OutdoorHumidity, HistoryQuantity::IndoorHumidity};
    case Pressure:
        return {HistoryQuantity::Pressure};
    case Wind:
        return {HistoryQuantity::WindSpeed, HistoryQuantity::WindGust};
    case Direction:
        return {HistoryQuantity::Direction};
    case Rain:
        return {HistoryQuantity::Rain};
    case FeelsLike:
        return {HistoryQuantity::FeelsLike, HistoryQuantity::DewPoint, HistoryQuantity::WindChill,
                HistoryQuantity::HeatIndex};
    case Solar:
        return {HistoryQuantity::SolarRadiation};
    case Uv:
        return {HistoryQuantity::UvIndex};
    }
    return {};
}

void HistoryWindow::setSolarViews(bool shown)
{
    // Both tabs start hidden in the constructor; this is the only place they are shown.
    m_tabs->setTabVisible(Solar, shown);
    m_tabs->setTabVisible(Uv, shown);
}

HistoryWindow::HistoryWindow(std::shared_ptr<const HistorySource> source, const Clock &clock, QWidget *parent)
    : QWidget(parent, Qt::Window), m_source(std::move(source)), m_clock(clock)
{
    // Lets ChartData travel through Qt's meta-type system, as queued signals and QVariant need.
    qRegisterMetaType<ChartData>();
    setObjectName(QStringLiteral("historyWindow"));
    setWindowTitle(tr("History"));
    // One worker that never expires: a source over a database keeps its
    // connection on that one thread.
    m_worker.setMaxThreadCount(1);
    // A timeout of -1 keeps the idle thread alive for the window's whole life.
    m_worker.setExpiryTimeout(-1);

    m_tabs = new QTabBar(this);
    m_tabs->setObjectName(QStringLiteral("views"));
    m_tabs->setExpanding(false);
    // Tabs go in the order of View, since showView takes View(index) and setTabVisible uses the
    // View values as indexes.
    m_tabs->addTab(tr("Temperature"));
    m_tabs->addTab(tr("Humidity"));
    m_tabs->addTab(tr("Pressure"));
    m_tabs->addTab(tr("Wind"));
    m_tabs->addTab(tr("Wind direction"));
    m_tabs->addTab(tr("Rain"));
    m_tabs->addTab(tr("Feels like"));
    // The light sensor's, of a station that has one (see setSolarViews()).
    m_tabs->addTab(tr("Solar radiation"));
    m_tabs->addTab(tr("UV index"));
    m_tabs->setTabVisible(Solar, false);
    m_tabs->setTabVisible(Uv, false);
    connect(m_tabs, &QTabBar::currentChanged, this, [this](int index) { showView(View(index)); });

    auto *rangeRow = new QHBoxLayout;
    m_ranges = new QButtonGroup(this);
    m_ranges->setExclusive(true);
    // Each button's id in the group is its RangeKind, so idClicked maps back to the kind and
    // showRange finds the button from it.
    const QList<QPair<RangeKind, QString>> ranges = {
        {RangeKind::Day, tr("24 hours")}, {RangeKind::Week, tr("7 days")},
        {RangeKind::Month, tr("30 days")}, {RangeKind::Year, tr("Year")},
    };
    // Toggle buttons, one of them down: the range shown is the one pressed in
    // (none while two dates are shown).
    for (const auto &range : ranges) {
        auto *button = new QPushButton(range.second, this);
        button->setCheckable(true);
        button->setAutoDefault(false);
        button->setObjectName(QStringLiteral("range_") + rangeName(range.first));
        // Some styles (a dark GTK theme among them) draw a button that is down
        // barely darker than the others: the one pressed in is also in bold,
        // and every one has room for its bold text, so none moves.
        QFont bold = button->font();
        bold.setBold(true);
        // The size hint plus what bold adds to the text: a hint of 80 with text 60 wide in the
        // normal font and 66 in bold gives 86.
        button->setMinimumWidth(button->sizeHint().width() + QFontMetrics(bold).horizontalAdvance(range.second)
                                - button->fontMetrics().horizontalAdvance(range.second));
        connect(button, &QAbstractButton::toggled, button, [button](bool down) {
            QFont font = button->font();
            font.setBold(down);
            button->setFont(font);
        });
        m_ranges->addButton(button, int(range.first));
        rangeRow->addWidget(button);
    }
    m_ranges->button(int(RangeKind::Day))->setChecked(true);
    connect(m_ranges, &QButtonGroup::idClicked, this, [this](int id) { showRange(RangeKind(id)); });

    rangeRow->addSpacing(16);
    rangeRow->addWidget(new QLabel(tr("From"), this));
    // Today in the clock's zone; the first field starts six days before it, so the two fields span
    // seven whole days.
    const QDate today = ZoneCalendar::zoneTime(m_clock.now().toMSecsSinceEpoch(), m_clock.timeZone()).date();
    m_firstEdit = new QDateEdit(today.addDays(-6), this);
    m_firstEdit->setObjectName(QStringLiteral("firstDate"));
    m_firstEdit->setCalendarPopup(true);
    m_firstEdit->setDisplayFormat(dateFieldFormat(m_firstEdit->locale()));
    rangeRow->addWidget(m_firstEdit);
    rangeRow->addWidget(new QLabel(tr("to"), this));
    m_lastEdit = new QDateEdit(today, this);
    m_lastEdit->setObjectName(QStringLiteral("lastDate"));
    m_lastEdit->setCalendarPopup(true);
    m_lastEdit->setDisplayFormat(dateFieldFormat(m_lastEdit->locale()));
    rangeRow->addWidget(m_lastEdit);
    // After the display formats are set, as the width is measured in them.
    fitDateFields();
    auto *showDatesButton = new QPushButton(tr("Show"), this);
    showDatesButton->setObjectName(QStringLiteral("showDates"));
    connect(showDatesButton, &QPushButton::clicked, this,
            [this] { showDates(m_firstEdit->date(), m_lastEdit->date()); });
    rangeRow->addWidget(showDatesButton);
    rangeRow->addStretch(1);
    auto *whole = new QPushButton(tr("Whole range"), this);
    whole->setObjectName(QStringLiteral("wholeRange"));
    whole->setToolTip(tr("Back to the whole range (double click or Home on the chart)"));
    // Passes zoomed as false, so the base range ends any zoom.
    connect(whole, &QPushButton::clicked, this, [this] { requestLoad(baseRange()); });
    rangeRow->addWidget(whole);

    m_chartView = new HistoryChartView(this);
    m_chartView->setObjectName(QStringLiteral("chart"));
    m_chartView->setMinimumSize(420, 260);
    // Each change restarts the single-shot timer; only a range left alone for SettleMs is loaded,
    // as a zoomed one.
    connect(m_chartView, &HistoryChartView::visibleRangeChanged, this, [this](const TimeRange &range) {
        m_settleRange = range;
        m_settle->start();
    });
    connect(m_chartView, &HistoryChartView::wholeRangeRequested, this, [this] { requestLoad(baseRange()); });
    m_settle = new QTimer(this);
    m_settle->setSingleShot(true);
    m_settle->setInterval(SettleMs);
    connect(m_settle, &QTimer::timeout, this, [this] { requestLoad(m_settleRange, true); });

    m_message = new QLabel(this);
    m_message->setObjectName(QStringLiteral("message"));
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    m_message->setTextFormat(Qt::RichText);
    m_message->setAutoFillBackground(true);
    m_message->setBackgroundRole(QPalette::Base);
    // The chart and the message share one place; present shows one or the other.
    m_stack = new QStackedWidget(this);
    m_stack->addWidget(m_chartView);
    m_stack->addWidget(m_message);

    m_figures = new QLabel(this);
    m_figures->setObjectName(QStringLiteral("figures"));
    m_figures->setTextFormat(Qt::RichText);
    m_figures->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    m_figures->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_figures->setMinimumWidth(220);
    m_rainTotals = new QLabel(this);
    m_rainTotals->setObjectName(QStringLiteral("rainTotals"));
    m_rainTotals->setTextFormat(Qt::RichText);
    m_rainTotals->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    auto *side = new QVBoxLayout;
    side->addWidget(m_figures);
    side->addSpacing(12);
    side->addWidget(m_rainTotals);
    side->addStretch(1);

    auto *middle = new QHBoxLayout;
    middle->addWidget(m_stack, 1);
    middle->addLayout(side);

    m_rangeLabel = new QLabel(this);
    m_rangeLabel->setObjectName(QStringLiteral("shownRange"));
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("status"));
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(m_rangeLabel);
    bottom->addStretch(1);
    bottom->addWidget(m_status);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    layout->addLayout(rangeRow);
    layout->addLayout(middle, 1);
    layout->addLayout(bottom);

    auto *close = new QShortcut(QKeySequence::Close, this);
    connect(close, &QShortcut::activated, this, &QWidget::close);
    // Esc closes it too, as it closes the program's dialogs.
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setObjectName(QStringLiteral("escapeCloses"));
    // Both shortcuts call close(), so Esc and the platform's close keys do the same.
    connect(escape, &QShortcut::activated, this, &QWidget::close);

    resize(1000, 560);
}

HistoryWindow::~HistoryWindow()
{
    // Blocks until a query running on the worker thread has returned before the window's members
    // go.
    m_worker.waitForDone();
}

// A query already running keeps the source its task holds; the new one serves from the next
// request on. Until a first result has been shown the source is not read, and showEvent loads
// anyway.
void HistoryWindow::setSource(std::shared_ptr<const HistorySource> source)
{
    m_source = std::move(source);
    if (m_everShown)
        reload();
}

void HistoryWindow::setUnits(const Units &units)
{
    // Equal units cause no redraw and no query.
    if (units == m_units)
        return;
    m_units = units;
    m_chartView->setUnits(units);
    // What is on screen is drawn again from the data it came from.
    if (m_everShown && m_shown.error.isEmpty() && !m_running)
        present(m_shown);
}

void HistoryWindow::showView(View view)
{
    m_view = view;
    if (m_tabs->currentIndex() != int(view)) {
        // Blocks currentChanged, which would call showView again and load twice.
        const QSignalBlocker blocker(m_tabs);
        m_tabs->setCurrentIndex(int(view));
    }
    // The stretch shown stays when only the quantity changes.
    reload();
}

void HistoryWindow::showRange(RangeKind kind)
{
    m_rangeKind = kind;
    // Presses the button in when the call comes from code rather than from the button.
    if (QAbstractButton *button = m_ranges->button(int(kind)))
        button->setChecked(true);
    requestLoad(baseRange());
}

void HistoryWindow::showDates(const QDate &first, const QDate &last)
{
    // Swapped if given in reverse, so the first date is never after the last.
    m_firstDate = std::min(first, last);
    m_lastDate = std::max(first, last);
    m_rangeKind = RangeKind::Dates;
    // No range button stands for two dates.
    m_ranges->setExclusive(false);
    for (QAbstractButton *button : m_ranges->buttons())
        button->setChecked(false);
    m_ranges->setExclusive(true);
    requestLoad(baseRange());
}

void HistoryWindow::reload()
{
    // A zoomed stretch stays; the last 24 hours and so on end now.
    if (m_zoomed)
        requestLoad(m_requested, true);
    else
        requestLoad(baseRange());
}

TimeRange HistoryWindow::baseRange() const
{
    // Worked out anew on each call: a last-24-hours range reloaded later ends at the new now.
    if (m_rangeKind == RangeKind::Dates)
        return datesRange(m_firstDate, m_lastDate, m_clock.timeZone());
    return lastRange(m_rangeKind, m_clock.now().toMSecsSinceEpoch());
}

int HistoryWindow::columnsForChart() const
{
    // A column per device pixel of the plot: sharp at any pixel ratio.
    const int width = std::max(300, m_chartView->width() - 80);
    return std::min(6000, int(width * devicePixelRatioF()));
}

void HistoryWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Each showing loads again, so a last-n range ends when the window appears.
    reload();
}

void HistoryWindow::fitDateFields()
{
    fitDateField(m_firstEdit);
    fitDateField(m_lastEdit);
}

void HistoryWindow::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The check on m_lastEdit skips events that come before the constructor has made the date
    // fields.
    if ((event->type() == QEvent::StyleChange || event->type() == QEvent::FontChange) && m_lastEdit)
        fitDateFields();
    // present takes its colours and font from palette() and font(), so the last result is drawn
    // again; m_everShown ensures m_shown holds a result.
    if ((event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange) && m_everShown)
        present(m_shown);
}

void HistoryWindow::requestLoad(const TimeRange &range, bool zoomed)
{
    // A waiting zoom must not override an explicit request that came after it.
    m_settle->stop();
    m_requested = range;
    m_zoomed = zoomed;
    // View, width, zone and now are taken at the moment of the request, not when the query runs.
    ChartRequest request;
    request.quantities = quantitiesOf(m_view);
    request.range = range;
    request.columns = columnsForChart();
    request.zone = m_clock.timeZone();
    request.nowMs = m_clock.now().toMSecsSinceEpoch();
    request.withRainTotals = true;
    // The dates chosen may reach far beyond the history: the chart follows the data.
    request.fitToData = !zoomed && m_rangeKind == RangeKind::Dates;
    // The waiting request is replaced, not queued behind the others.
    if (m_running) {
        // Only the newest wish matters; it goes next.
        m_pending = request;
        return;
    }
    start(request);
}

void HistoryWindow::start(const ChartRequest &request)
{
    // Cleared again only in finished.
    m_running = true;
    m_status->setText(tr("Loading…"));
    // A copy of the shared pointer goes with the task, so the source lives until the query ends
    // even if setSource replaces it meanwhile.
    const std::shared_ptr<const HistorySource> source = m_source;
    auto *watcher = new QFutureWatcher<ChartData>(this);
    // The watcher lives on this thread, so the result arrives here, not on the worker.
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
        const ChartData data = watcher->result();
        watcher->deleteLater();
        finished(data);
    });
    watcher->setFuture(QtConcurrent::run(&m_worker, [source, request] {
        QElapsedTimer timer;
        timer.start();
        // Without a source the result is empty data that still carries the request and the chart
        // kind, so present can label the range.
        ChartData data = source ? loadChartData(*source, request) : ChartData();
        if (!source) {
            data.request = request;
            data.kind = chartKindFor(request.quantities);
        }
        qCDebug(lcHistory) << "history query" << timer.elapsed() << "ms";
        return data;
    }));
}

void HistoryWindow::finished(const ChartData &data)
{
    m_running = false;
    // A newer request waits, so this result is dropped unseen and the newer one starts; m_running
    // is set again by start.
    if (m_pending) {
        const ChartRequest next = *m_pending;
        m_pending.reset();
        start(next);
        return;
    }
    present(data);
}

void HistoryWindow::showMessage(const QString &title, const QString &detail)
{
    // The title in large type above the detail, both escaped.
    m_message->setText(QStringLiteral("<p style=\"font-size:x-large\">%1</p><p>%2</p>").arg(html(title), html(detail)));
    m_stack->setCurrentWidget(m_message);
}

QString HistoryWindow::message() const
{
    // Empty while the chart is shown, so a caller can tell chart from message.
    return m_stack->currentWidget() == m_message ? m_message->text() : QString();
}

void HistoryWindow::present(const ChartData &data)
{
    QElapsedTimer timer;
    timer.start();
    m_shown = data;
    m_everShown = true;
    m_rangeLabel->setText(formatRange(data.request.range, data.request.zone));
    updateFigures(data);

    // A zoomed stretch with no values still shows the chart, so the user can pan or go back to the
    // whole range from it; only an unzoomed one gets the message.
    const bool zoomed = m_zoomed;
    if (!data.error.isEmpty()) {
        showMessage(tr("The history cannot be read"), data.error);
    } else if (!data.sourceHasReadings) {
        showMessage(tr("No readings yet"), tr("The charts fill in as the station's readings are archived."));
    } else if (!data.hasValues() && !zoomed) {
        showMessage(tr("No readings in this range"), tr("Pick another range or two dates."));
    } else {
        ChartLook look;
        look.palette = palette();
        look.font = font();
        look.zone = data.request.zone;
        look.units = m_units;
        m_chartView->present(buildHistoryChart(data, look), data, data.request.zone);
        m_stack->setCurrentWidget(m_chartView);
    }
    // How to explore the time axis, while there is one.
    const bool timeChart = m_stack->currentWidget() == m_chartView && data.kind != ChartKind::WindRose;
    m_status->setText(timeChart ? tr("Wheel: zoom · drag: zoom to a stretch · right drag: pan · double click: whole range")
                                : QString());
    qCDebug(lcHistory) << "chart presented in" << timer.elapsed() << "ms";
    emit presented();
}

void HistoryWindow::updateFigures(const ChartData &data)
{
    QString text;
    // On an error or with no readings at all, the figures are left empty and the message says why.
    if (data.error.isEmpty() && data.sourceHasReadings) {
        switch (data.kind) {
        case ChartKind::Lines:
            for (const QuantitySeries &s : data.series) {
                const QColor colour = ChartStyle::seriesColour(s.quantity, palette());
                text += QStringLiteral("<p><b><span style=\"color:%1\">■</span> %2</b><br>")
                            .arg(colour.name(), html(historyQuantityTitle(s.quantity)));
                // A series whose statistics are not valid had no value in the range; it keeps its
                // heading with a note.
                if (!s.statistics.valid) {
                    text += html(tr("No readings in this range")) + QStringLiteral("</p>");
                    continue;
                }
                const RangeStatistics &st = s.statistics;
                text += html(tr("Minimum: %1").arg(formatValue(s.quantity, st.min, m_units))) + QStringLiteral("<br>&nbsp;&nbsp;<small>")
                        + html(formatMoment(st.minTimeMs, data.request.zone)) + QStringLiteral("</small><br>");
                text += html(tr("Maximum: %1").arg(formatValue(s.quantity, st.max, m_units))) + QStringLiteral("<br>&nbsp;&nbsp;<small>")
                        + html(formatMoment(st.maxTimeMs, data.request.zone)) + QStringLiteral("</small><br>");
                text += html(tr("Mean: %1").arg(formatValue(s.quantity, st.mean, m_units))) + QStringLiteral("</p>");
            }
            break;
        case ChartKind::RainBars:
            text += QStringLiteral("<p><b>%1</b><br>%2</p>")
                        .arg(html(tr("Rain in this range")), html(formatRain(data.rainInRange, m_units)));
            break;
        case ChartKind::WindRose:
            // A negative prevailing sector means the rose counted no direction.
            if (data.rose.prevailing() >= 0) {
                const int sector = data.rose.prevailing();
                text += QStringLiteral("<p><b>%1</b><br>%2</p>")
                            .arg(html(tr("Wind mostly from")),
                                 html(tr("%1 (%2 % of the readings)")
                                          .arg(shownCompassPoint(sectorName(sector)), shownNumber(data.rose.percent(sector), 'f', 1))));
                text += QStringLiteral("<p>%1</p>").arg(html(tr("Readings: %1").arg(data.rose.total)));
            } else {
                text += html(tr("No readings in this range"));
            }
            break;
        }
    }
    m_figures->setText(text);

    QString rain;
    // The totals for the last hour, today and this month, shown under the same condition as the
    // figures.
    if (data.error.isEmpty() && data.sourceHasReadings) {
        rain = QStringLiteral("<p><b>%1</b><br>%2<br>%3<br>%4</p>")
                   .arg(html(tr("Rain")), html(tr("Last hour: %1").arg(formatRain(data.rainTotals.lastHour, m_units))),
                        html(tr("Today: %1").arg(formatRain(data.rainTotals.today, m_units))),
                        html(tr("This month: %1").arg(formatRain(data.rainTotals.thisMonth, m_units))));
    }
    m_rainTotals->setText(rain);
}
