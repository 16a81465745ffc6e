#pragma once

// The chart of customers online per day ("客户上线统计图"): one line with square point markers
// and value marks, days along the bottom, counts up the left. Moving the mouse over it writes the
// two axis values under the cursor at the axes ("%7.2f"; the day as its number from 30 December
// 1899).

#include <QChartView>
#include <QDate>
#include <QDialog>
#include <QFont>

class QLineSeries;

// The font of the chart's titles and labels: one that holds Chinese glyphs.
QFont ChartFont(int PointSize, bool Bold);

class TChartReadOut : public QChartView {
    Q_OBJECT
public:
    using QChartView::QChartView;
    // The texts written at the left and the bottom axis; empty before the mouse moved.
    QString LeftText;
    QString BottomText;
    // The left axis title, drawn upright (one character under the other) beside the axis.
    QString LeftTitle;

protected:
    void mouseMoveEvent(QMouseEvent* Event) override;
    void paintEvent(QPaintEvent* Event) override;

private:
    QPoint FCursor;
};

class TfrmLoginchart : public QDialog {
    Q_OBJECT
public:
    // The customers of `BOperId` (an adviser's own when empty) from Start to End.
    TfrmLoginchart(const QString& BOperId, const QDate& Start, const QDate& End,
                   QWidget* Parent = nullptr);

    TChartReadOut* Chart;
    QLineSeries* Series;
};
