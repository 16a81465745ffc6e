/*
 * Shows a notice popup that moves through two timed phases. The constructor places the window at
 * its start position and starts TmrShow, whose ticks move it towards the stop position; on arrival
 * that timer stops and the single-shot TmrClose begins. Closing, by timer or by a click on the
 * close picture, also deletes the widget. ShowHintNotice is the entry point that creates, fills
 * and shows one.
 */
#include "rooms/ufrmHintNotice.h"

#include "platform/uWebPane.h"
#include "render/uClientFuns.h"
#include "render/uHtmlSanitizer.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>

// A QPointer turns null by itself when its popup is deleted, so it must be tested before use.
QPointer<TfrmHintNotice> frmHintNotice;

namespace {

QPixmap BackPicture(const QSize& Size) {
    QPixmap picture(Size);
    QPainter p(&picture);
    QLinearGradient band(0, 0, 0, 30);
    band.setColorAt(0, QColor(0x9e, 0xc3, 0xee));
    band.setColorAt(1, QColor(0xdd, 0xea, 0xfa));
    p.fillRect(0, 0, Size.width(), 30, band);
    p.fillRect(0, 30, Size.width(), Size.height() - 30, QColor(0xf4, 0xf8, 0xfd));
    p.setPen(QColor(0x4a, 0x74, 0xb5));
    // A one-pixel pen draws the right and bottom edges at x + width and y + height, hence the
    // minus one: a width of 239 puts the right edge on column 238, the last one.
    p.drawRect(0, 0, Size.width() - 1, Size.height() - 1);
    return picture;
}

QPixmap ClosePicture() {
    QPixmap picture(18, 18);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x1f, 0x3a, 0x70), 2));
    p.drawLine(5, 5, 13, 13);
    p.drawLine(13, 5, 5, 13);
    return picture;
}

QRect WorkArea() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    // A fixed area stands in when no screen is attached, so the position sums still have a
    // rectangle.
    return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

} // namespace

TfrmHintNotice::TfrmHintNotice(const THintTiming& Timing)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::WindowDoesNotAcceptFocus)
    , FTiming(Timing)
    , FWorkArea(WorkArea()) {
    setObjectName(QStringLiteral("frmHintNotice"));
    setWindowTitle(QStringLiteral("公告"));
    // Because closing deletes the widget, an instance has to be created with new, never on the
    // stack.
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFixedSize(FormWidth, FormHeight);

    ImageBack = new QLabel(this);
    ImageBack->setGeometry(rect());
    ImageBack->setScaledContents(true);
    ImageBack->setPixmap(BackPicture(size()));
    LbTitle = new QLabel(this);
    LbTitle->setObjectName(QStringLiteral("LbTitle"));
    LbTitle->setTextFormat(Qt::PlainText);
    // The title runs from 8 to 239 - 36 + 8 = 211 and so ends before the close picture, which
    // starts at 239 - 18 - 4 = 217.
    LbTitle->setGeometry(8, 6, FormWidth - 36, 18);
    LbTitle->setStyleSheet(QStringLiteral("color:navy;font-weight:bold"));
    ImageClose = new QLabel(this);
    ImageClose->setObjectName(QStringLiteral("ImageClose"));
    ImageClose->setAccessibleName(QStringLiteral("关闭"));
    ImageClose->setGeometry(FormWidth - 18 - 4, 4, 18, 18);
    ImageClose->setPixmap(ClosePicture());
    ImageClose->setCursor(Qt::PointingHandCursor);
    // QLabel has no clicked signal, so its mouse events are caught in eventFilter.
    ImageClose->installEventFilter(this);
    WebContent = new TWebPane(this);
    WebContent->setObjectName(QStringLiteral("WebContent"));
    WebContent->setGeometry(2, 30, 231, 129);
    // The body settings apply to a loaded page, so they are made again after each load.
    connect(WebContent, &TWebPane::PageLoaded, this, [this] {
        WebContent->SetBodyScroll(QStringLiteral("no"));
        WebContent->SetBodyBorder(QStringLiteral("none"));
        WebContent->SetBodyMargin(QStringLiteral("0px"));
    });

    TmrShow = new QTimer(this);
    TmrShow->setInterval(FTiming.StepMs);
    connect(TmrShow, &QTimer::timeout, this, &TfrmHintNotice::TmrShowTimer);
    TmrClose = new QTimer(this);
    TmrClose->setSingleShot(true);
    TmrClose->setInterval(FTiming.CloseMs);
    connect(TmrClose, &QTimer::timeout, this, &QWidget::close);

    move(HintStartPos(FWorkArea, size()));
    TmrShow->start();
}

void TfrmHintNotice::SetNotice(const QString& Title, const QString& Html) {
    LbTitle->setText(Title);
    WriteHtmlToWeb(WebContent, Html, false, false);
    // The display time depends on the title. It counts from the end of the slide, since TmrClose
    // is not started before then.
    TmrClose->setInterval(HintCloseMs(Title, FTiming));
}

void TfrmHintNotice::TmrShowTimer() {
    const int stop = HintStopTop(FWorkArea, size());
    move(x(), HintNextTop(y(), stop, FTiming.StepPx));
    // Tests the position after the move, so the tick that reaches the stop also switches the
    // timers.
    if (y() <= stop) {
        TmrShow->stop();
        TmrClose->start();
    }
}

bool TfrmHintNotice::eventFilter(QObject* Watched, QEvent* Event) {
    if (Watched == ImageClose && Event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(Event)->button() == Qt::LeftButton) {
        // Deletion on close is deferred to the event loop, so the filter can still return
        // normally.
        close();
        return true;
    }
    return QWidget::eventFilter(Watched, Event);
}

TfrmHintNotice* ShowHintNotice(const QString& Title, const QString& Html) {
    auto* form = new TfrmHintNotice;
    // Sanitizing happens here; SetNotice passes its HTML on as given, so a direct caller has to do
    // this first.
    form->SetNotice(Title, SanitizeHtml(Html));
    form->show();
    // Earlier popups stay open and run on their own timers; only the reference moves to the new
    // one.
    frmHintNotice = form;
    return form;
}
