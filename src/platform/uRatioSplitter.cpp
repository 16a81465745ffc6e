/*
 * Keeps the first of two panes at a whole percentage: dragging the handle rewrites the percentage,
 * and each resize or show turns it back into pixel sizes.
 */
#include "platform/uRatioSplitter.h"

TRatioSplitter::TRatioSplitter(Qt::Orientation Orientation, int FirstPercent, QWidget* Parent)
    : QSplitter(Orientation, Parent)
    , FPercent(qBound(0, FirstPercent, 100)) {
    setChildrenCollapsible(false);
    connect(this, &QSplitter::splitterMoved, this, [this] {
        const QList<int> s = sizes();
        const int total = s.size() == 2 ? s[0] + s[1] : 0;
        if (total > 0)
            FPercent = s[0] * 100 / total;
    });
}

void TRatioSplitter::ApplyRatio() {
    if (count() != 2)
        return;
    const int total = (orientation() == Qt::Horizontal ? width() : height()) - handleWidth();
    if (total <= 0)
        return;
    // With a width of 405, a handle of 5 and 30 percent, total is 400 and the panes get 120 and
    // 280.
    const int first = total * FPercent / 100;
    setSizes({first, total - first});
}

void TRatioSplitter::resizeEvent(QResizeEvent* Event) {
    QSplitter::resizeEvent(Event);
    ApplyRatio();
}

void TRatioSplitter::showEvent(QShowEvent* Event) {
    QSplitter::showEvent(Event);
    ApplyRatio();
}
