/*
 * Spreads a still picture of one screen over that screen in a frameless window and puts the
 * dragged part of it on the clipboard. Run holds the caller in a local event loop; the mouse, key
 * and close handlers end it through Finish, which leaves the result for Run to return. Selection
 * works in widget coordinates, and SourceRect turns them into picture pixels for painting and
 * copying alike. The JPEG functions do not depend on the overlay.
 */
#include "platform/uCameraSubArea.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QEventLoop>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

namespace {

// The full-screen layer: the screen's picture dimmed, the dragged area shown undimmed.
class TSubAreaOverlay : public QWidget {
public:
    explicit TSubAreaOverlay(QScreen* Screen)
        : QWidget(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool) {
        setObjectName(QStringLiteral("CameraSubArea"));
        // The overlay is a local variable of CameraSubArea, so closing it must not delete it.
        setAttribute(Qt::WA_DeleteOnClose, false);
        setCursor(Qt::CrossCursor);
        const QRect area = Screen->geometry();
        // Grabbed before the layer is shown, so the layer itself is not in the picture.
        FShot = Screen->grabWindow(0, 0, 0, area.width(), area.height());
        setGeometry(area);
    }

    int Run() {
        show();
        raise();
        activateWindow();
        setFocus();
        FLoop.exec();
        hide();
        return FResult;
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.drawPixmap(rect(), FShot);
        p.fillRect(rect(), QColor(0, 0, 0, 110));
        const QRect area = Selection();
        if (!area.isEmpty()) {
            p.drawPixmap(area, FShot, SourceRect(area));
            p.setPen(QPen(QColor(0, 160, 255), 1));
            // A one-pixel pen draws one pixel past the rectangle's width and height; the
            // adjustment keeps the frame inside the area.
            p.drawRect(area.adjusted(0, 0, -1, -1));
        }
        p.setPen(Qt::white);
        p.drawText(rect().adjusted(0, 12, 0, 0), Qt::AlignHCenter | Qt::AlignTop,
                   QStringLiteral("拖动鼠标选择截图区域，按 Esc 或单击右键取消"));
    }

    void mousePressEvent(QMouseEvent* Event) override {
        if (Event->button() == Qt::RightButton)
            return Finish(0);
        if (Event->button() != Qt::LeftButton)
            return;
        FDragging = true;
        FFrom = FTo = Event->position().toPoint();
        update();
    }

    void mouseMoveEvent(QMouseEvent* Event) override {
        if (!FDragging)
            return;
        FTo = Event->position().toPoint();
        update();
    }

    void mouseReleaseEvent(QMouseEvent* Event) override {
        if (!FDragging || Event->button() != Qt::LeftButton)
            return;
        FDragging = false;
        FTo = Event->position().toPoint();
        const QRect area = Selection();
        // A plain click gives 0 x 0 and counts as cancelled, as does a strip one pixel wide.
        if (area.width() < 2 || area.height() < 2)
            return Finish(0);
        QApplication::clipboard()->setImage(FShot.copy(SourceRect(area)).toImage());
        Finish(1);
    }

    void keyPressEvent(QKeyEvent* Event) override {
        if (Event->key() == Qt::Key_Escape)
            Finish(0);
    }

    // A close from outside must end the loop too, or Run would go on waiting behind a hidden
    // window.
    void closeEvent(QCloseEvent*) override { Finish(0); }

private:
    // From the press to the release point, the release point itself not included.
    QRect Selection() const {
        // The drag may go in any direction: from (30, 25) to (10, 10) gives the corner (10, 10)
        // and the size 20 x 15.
        const QPoint from(std::min(FFrom.x(), FTo.x()), std::min(FFrom.y(), FTo.y()));
        const QSize size(std::abs(FTo.x() - FFrom.x()), std::abs(FTo.y() - FFrom.y()));
        return QRect(from, size) & rect();
    }

    // The grabbed picture is in device pixels.
    QRect SourceRect(const QRect& Area) const {
        // At a ratio of 1.5 the area at (10, 20) of 100 x 40 becomes (15, 30) of 150 x 60.
        const qreal ratio = FShot.devicePixelRatio();
        return QRect((QPointF(Area.topLeft()) * ratio).toPoint(),
                     (QSizeF(Area.size()) * ratio).toSize());
    }

    void Finish(int Result) {
        // After quit the loop no longer counts as running, so a later event cannot overwrite the
        // first result.
        if (!FLoop.isRunning())
            return;
        FResult = Result;
        FLoop.quit();
    }

    QPixmap FShot;
    QEventLoop FLoop;
    QPoint FFrom, FTo;
    bool FDragging = false;
    int FResult = 0;
};

} // namespace

int CameraSubArea() {
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return 0;
    TSubAreaOverlay overlay(screen);
    return overlay.Run();
}

QByteArray ClipboardImageAsJpeg() {
    return ImageAsJpeg(QApplication::clipboard()->image());
}

QByteArray ImageAsJpeg(const QImage& Image) {
    if (Image.isNull())
        return QByteArray();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // JPEG has no alpha channel, so the picture is made opaque first.
    if (!Image.convertToFormat(QImage::Format_RGB32).save(&buffer, "JPG", 90))
        return QByteArray();
    return bytes;
}
