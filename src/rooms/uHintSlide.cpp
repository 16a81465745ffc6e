/*
 * Computes the popup's closing time and slide positions from plain numbers, without a window.
 */
#include "rooms/uHintSlide.h"

#include <QtGlobal>

THintTiming& HintTiming() {
    static THintTiming timing;
    return timing;
}

int HintCloseMs(const QString& Title, const THintTiming& Timing) {
    return Title == QStringLiteral("上线提醒") || Title == QStringLiteral("下线提醒")
               ? Timing.PresenceCloseMs
               : Timing.CloseMs;
}

QPoint HintStartPos(const QRect& WorkArea, const QSize& Size) {
    // For a 1920 x 1040 area at 0,0 and a 300 x 200 popup this gives 1618,1040; the stop top is
    // 840.
    return {WorkArea.x() + WorkArea.width() - Size.width() - 2, WorkArea.y() + WorkArea.height()};
}

int HintStopTop(const QRect& WorkArea, const QSize& Size) {
    return WorkArea.y() + WorkArea.height() - Size.height();
}

int HintNextTop(int Top, int StopTop, int StepPx) {
    // A step is at least 1 px, so the slide always ends.
    return qMax(StopTop, Top - qMax(1, StepPx));
}
