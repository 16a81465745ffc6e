/*
 * Draws the logins per day as a line chart and shows the value under the mouse at the edges of the
 * plot. The dialog's constructor runs the query, fills the series and fits both axes to the dates
 * and the highest count. The view then works alone: each mouse move stores a position and two
 * texts, and the paint event that follows draws them over the finished chart.
 */
#include "backoffice/fLoginchart.h"

#include "backoffice/fPublic.h"
#include "backoffice/fdmMain.h"
#include "backoffice/uLoginLogSql.h"

#include <QDateTimeAxis>
#include <QLineSeries>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>

namespace {

QImage SquareMarker(const QColor& Colour) {
    QImage marker(9, 9, QImage::Format_ARGB32);
    marker.fill(Colour);
    return marker;
}

} // namespace

void TChartReadOut::mouseMoveEvent(QMouseEvent* Event) {
    FCursor = Event->position().toPoint();
    const QList<QAbstractSeries*> series = chart()->series();
    // Mapping to values needs a series. Without one the texts stay empty and paintEvent draws no
    // read-out.
    if (!series.isEmpty()) {
        // The position passes from view to scene to chart coordinates before it becomes a value on
        // the series' axes.
        const QPointF value =
            chart()->mapToValue(chart()->mapFromScene(mapToScene(FCursor)), series.first());
        // The horizontal value is in milliseconds since the epoch, as the constructor stored it,
        // and is turned into a day number for display.
        const double day = DayNumber(QDateTime::fromMSecsSinceEpoch(qint64(value.x())));
        LeftText = QString::asprintf("%7.2f", value.y());
        BottomText = QString::asprintf("%7.2f", day);
    }
    // The view paints on its viewport, so that is the widget to refresh.
    viewport()->update();
    QChartView::mouseMoveEvent(Event);
}

void TChartReadOut::paintEvent(QPaintEvent* Event) {
    QChartView::paintEvent(Event);
    if (LeftText.isEmpty())
        return;
    // The way back from chart to view coordinates, because the painter works on the viewport.
    const QRect plot = mapFromScene(chart()->mapToScene(chart()->plotArea())).boundingRect();
    QPainter painter(viewport());
    const QFontMetrics metrics(painter.font());
    // On a white ground, over the axis labels they stand for.
    const auto write = [&](const QString& Text, int Left, int Top) {
        const QRect box(Left, Top, metrics.horizontalAdvance(Text) + 4, metrics.height());
        painter.fillRect(box, Qt::white);
        painter.drawText(box, Qt::AlignCenter, Text);
    };
    // The box is 4 pixels wider than its text and ends 4 pixels left of the plot: with a text 40
    // wide and the plot at 100 it runs from 52 to 96.
    write(LeftText, plot.left() - metrics.horizontalAdvance(LeftText) - 8,
          FCursor.y() - metrics.height() / 2);
    write(BottomText, FCursor.x() - metrics.horizontalAdvance(BottomText) / 2, plot.bottom() + 2);
}

TfrmLoginchart::TfrmLoginchart(const QString& BOperId, const QDate& Start, const QDate& End,
                               QWidget* Parent)
    : QDialog(Parent) {
    setWindowTitle(QStringLiteral("客户上线统计图"));
    resize(900, 560);
    Series = new QLineSeries;
    Series->setPointLabelsVisible(true);
    Series->setPointLabelsFormat(QStringLiteral("@yPoint"));
    Series->setPointsVisible(true);
    Series->setMarkerSize(9);
    Series->setLightMarker(SquareMarker(QColor(0, 0, 192)));
    Series->setColor(QColor(0, 0, 192));
    TDataSet& tmp = *dmMain->adqTmp;
    tmp.SetSql(LoginChartSql(dmMain->Dialect(), TdmMain::UserValues(), BOperId, Start, End));
    // Stays 0 when the query fails or returns nothing; the count axis then runs from 0 to 12.
    int most = 0;
    if (OpenDataSet(this, tmp))
        for (const auto& [day, count] : ReadLoginChart(tmp)) {
            // Each day is placed at its local midnight, in the milliseconds that QDateTimeAxis
            // expects.
            Series->append(double(QDateTime(day, QTime(0, 0)).toMSecsSinceEpoch()), count);
            most = qMax(most, count);
        }

    auto* chart = new QChart;
    // Laid out at its first size, a vertical axis title that did not fit stays cut short.
    chart->resize(860, 520);
    chart->setTitle(QStringLiteral("客户上线情况统计图表"));
    chart->legend()->hide();
    chart->addSeries(Series);
    auto* days = new QDateTimeAxis;
    days->setTitleText(QStringLiteral("日期"));
    days->setFormat(QStringLiteral("yyyy-MM-dd"));
    const QDateTime first(Start, QTime(0, 0));
    const QDateTime last(End < Start ? Start : End, QTime(0, 0));
    // One spare day on each side keeps the first and last points off the edges, and gives a single
    // day a range of its own.
    days->setRange(first.addDays(-1), last.addDays(1));
    // One tick per day while they fit: 1 to 5 March gives 4 + 3 = 7 ticks, from the day before to
    // 6 March. Beyond ten ticks the number stays at 10 and the ticks lie more than a day apart.
    days->setTickCount(int(std::clamp<qint64>(first.daysTo(last) + 3, 2, 10)));
    auto* counts = new QValueAxis;
    counts->setTitleText(QStringLiteral("数量"));
    counts->setLabelFormat(QStringLiteral("%d"));
    // Five whole-number ticks: the top is a multiple of four above the highest count, and at
    // least two digits wide (narrower labels leave the axis title too little room).
    counts->setRange(0, (qMax(12, most + 1) + 3) / 4 * 4);
    // Five ticks make four equal steps: a highest count of 20 gives a top of (21 + 3) / 4 * 4 = 24
    // and ticks at 0, 6, 12, 18 and 24.
    counts->setTickCount(5);
    chart->addAxis(days, Qt::AlignBottom);
    chart->addAxis(counts, Qt::AlignLeft);
    // An axis can be attached only after both it and the series were added to the chart.
    Series->attachAxis(days);
    Series->attachAxis(counts);

    Chart = new TChartReadOut(chart, this);
    Chart->setRenderHint(QPainter::Antialiasing);
    // Without tracking, move events arrive only while a button is held down.
    Chart->setMouseTracking(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Chart);
}
