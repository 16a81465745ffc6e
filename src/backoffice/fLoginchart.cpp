#include "backoffice/fLoginchart.h"

#include "backoffice/fPublic.h"
#include "backoffice/fdmMain.h"
#include "backoffice/uLoginLogSql.h"

#include <QAbstractAxis>
#include <QDateTimeAxis>
#include <QLineSeries>
#include <QMouseEvent>
#include <QPainter>
#include <QSqlQuery>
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

QFont ChartFont(int PointSize, bool Bold) {
    QFont font;
    // Chart texts are laid out with the metrics of the font's first family: one without Chinese
    // glyphs squeezes a rotated Chinese title into a blot.
    font.setFamilies({QStringLiteral("WenQuanYi Zen Hei"), QStringLiteral("Noto Sans CJK SC"),
                      QStringLiteral("Microsoft YaHei"), QStringLiteral("SimSun")});
    font.setPointSize(PointSize);
    font.setBold(Bold);
    font.setStyleStrategy(QFont::ForceOutline);
    return font;
}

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
    const QRect plot = mapFromScene(chart()->mapToScene(chart()->plotArea())).boundingRect();
    QPainter painter(viewport());
    if (!LeftTitle.isEmpty()) {
        painter.save();
        painter.setFont(ChartFont(10, true));
        const QFontMetrics title(painter.font());
        const int height = title.height() * int(LeftTitle.size());
        QRect column(mapFromScene(chart()->mapToScene(QPointF(0, 0))).x() + title.height() / 2,
                     plot.center().y() - height / 2, title.height() * 3 / 2, height);
        for (const QChar c : LeftTitle) {
            painter.drawText(column.adjusted(0, 0, 0, title.height() - column.height()),
                             Qt::AlignCenter, QString(c));
            column.translate(0, title.height());
        }
        painter.restore();
    }
    if (LeftText.isEmpty())
        return;
    const QFontMetrics metrics(painter.font());
    // On a white ground, over the axis labels they stand for.
    const auto write = [&](const QString& Text, int Left, int Top) {
        const QRect box(Left, Top, metrics.horizontalAdvance(Text) + 4, metrics.height());
        painter.fillRect(box, Qt::white);
        painter.drawText(box, Qt::AlignCenter, Text);
    };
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
    QSqlQuery logins(static_cast<QSqlResult*>(nullptr));
    int most = 0;
    if (OpenQuery(this, logins,
                  LoginChartSql(dmMain->Dialect(), TdmMain::UserValues(), BOperId, Start, End)))
        for (const auto& [day, count] : ReadLoginChart(logins)) {
            Series->append(double(QDateTime(day, QTime(0, 0)).toMSecsSinceEpoch()), count);
            most = qMax(most, count);
        }

    auto* chart = new QChart;
    chart->resize(860, 520);
    chart->setTitle(QStringLiteral("客户上线情况统计图表"));
    chart->setTitleFont(ChartFont(12, true));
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
    counts->setLabelFormat(QStringLiteral("%d"));
    // Five whole-number ticks: the top is a multiple of four above the highest count, at least
    // 12 so that a few logins do not fill the height.
    counts->setRange(0, (qMax(12, most + 1) + 3) / 4 * 4);
    counts->setTickCount(5);
    days->setTitleFont(ChartFont(10, true));
    days->setLabelsFont(ChartFont(9, false));
    counts->setLabelsFont(ChartFont(9, false));
    // Room for the upright left title the view draws.
    chart->setMargins(chart->margins() +
                      QMargins(QFontMetrics(ChartFont(10, true)).height(), 0, 0, 0));
    chart->addAxis(days, Qt::AlignBottom);
    chart->addAxis(counts, Qt::AlignLeft);
    Series->attachAxis(days);
    Series->attachAxis(counts);

    Chart = new TChartReadOut(chart, this);
    Chart->LeftTitle = QStringLiteral("数量");
    Chart->setRenderHint(QPainter::Antialiasing);
    Chart->setMouseTracking(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Chart);
}
