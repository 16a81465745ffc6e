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
    if (!series.isEmpty()) {
        const QPointF value =
            chart()->mapToValue(chart()->mapFromScene(mapToScene(FCursor)), series.first());
        const double day = DayNumber(QDateTime::fromMSecsSinceEpoch(qint64(value.x())));
        LeftText = QString::asprintf("%7.2f", value.y());
        BottomText = QString::asprintf("%7.2f", day);
    }
    viewport()->update();
    QChartView::mouseMoveEvent(Event);
}

void TChartReadOut::paintEvent(QPaintEvent* Event) {
    QChartView::paintEvent(Event);
    if (LeftText.isEmpty())
        return;
    const QRect plot = mapFromScene(chart()->mapToScene(chart()->plotArea())).boundingRect();
    QPainter painter(viewport());
    const QFontMetrics metrics(painter.font());
    painter.drawText(QPoint(plot.left() - metrics.horizontalAdvance(LeftText) - 4,
                            FCursor.y() + metrics.ascent() / 2),
                     LeftText);
    painter.drawText(QPoint(FCursor.x() - metrics.horizontalAdvance(BottomText) / 2,
                            plot.bottom() + metrics.height() + 2),
                     BottomText);
}

TfrmLoginchart::TfrmLoginchart(const QString& BOperId, const QDate& Start, const QDate& End,
                               QWidget* Parent)
    : QDialog(Parent) {
    setWindowTitle(QStringLiteral("客户上线统计图"));
    resize(900, 560);
    Series = new QLineSeries;
    Series->setPointLabelsVisible(true);
    Series->setPointLabelsFormat(QStringLiteral("@yPoint"));
    Series->setLightMarker(SquareMarker(QColor(0, 0, 192)));
    Series->setColor(QColor(0, 0, 192));
    TDataSet& tmp = *dmMain->adqTmp;
    tmp.SetSql(LoginChartSql(dmMain->Dialect(), TdmMain::UserValues(), BOperId, Start, End));
    int most = 0;
    if (tmp.Open()) {
        for (const auto& [day, count] : ReadLoginChart(tmp)) {
            Series->append(double(QDateTime(day, QTime(0, 0)).toMSecsSinceEpoch()), count);
            most = qMax(most, count);
        }
    } else {
        ShowDatabaseError(this, tmp.LastError());
    }

    auto* chart = new QChart;
    chart->setTitle(QStringLiteral("客户上线情况统计图表"));
    chart->legend()->hide();
    chart->addSeries(Series);
    auto* days = new QDateTimeAxis;
    days->setTitleText(QStringLiteral("日期"));
    days->setFormat(QStringLiteral("yyyy-MM-dd"));
    const QDateTime first(Start, QTime(0, 0));
    const QDateTime last(End < Start ? Start : End, QTime(0, 0));
    days->setRange(first.addDays(-1), last.addDays(1));
    days->setTickCount(int(std::clamp<qint64>(first.daysTo(last) + 3, 2, 10)));
    auto* counts = new QValueAxis;
    counts->setTitleText(QStringLiteral("数量"));
    counts->setLabelFormat(QStringLiteral("%d"));
    counts->setRange(0, qMax(1, most + most / 5 + 1));
    chart->addAxis(days, Qt::AlignBottom);
    chart->addAxis(counts, Qt::AlignLeft);
    Series->attachAxis(days);
    Series->attachAxis(counts);

    Chart = new TChartReadOut(chart, this);
    Chart->setRenderHint(QPainter::Antialiasing);
    Chart->setMouseTracking(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Chart);
}
