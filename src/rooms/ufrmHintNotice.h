#pragma once

// "公告": the small borderless popup that slides in at the bottom right of the screen with a
// title and an HTML text, stays on top without taking the focus, and closes itself after a
// while or when its close picture is clicked. Every call opens a new one; several may be up at
// once, stacked at the same place.

#include "rooms/uHintSlide.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QTimer;
class TWebPane;

class TfrmHintNotice : public QWidget {
    Q_OBJECT
public:
    static constexpr int FormWidth = 239;
    static constexpr int FormHeight = 166;

    explicit TfrmHintNotice(const THintTiming& Timing = HintTiming());

    // Title and content; the presence titles stay the short time.
    void SetNotice(const QString& Title, const QString& Html);

    QLabel* ImageBack;
    QLabel* ImageClose;
    QLabel* LbTitle;
    TWebPane* WebContent;
    QTimer* TmrShow;
    QTimer* TmrClose;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void TmrShowTimer();

    THintTiming FTiming;
    QRect FWorkArea;
};

// The last popup opened while it is up.
extern QPointer<TfrmHintNotice> frmHintNotice;

// Opens a popup with the title and the HTML (made safe for the pane here) and returns it; it
// frees itself when it closes.
TfrmHintNotice* ShowHintNotice(const QString& Title, const QString& Html);
