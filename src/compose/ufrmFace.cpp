/*
 * Shows a page of emoticons in a pop-up and turns a click on one into an image or text in a
 * message box. ShowFor creates the picker, ties it to the box and places it; the page's links are
 * never followed, because the navigation filter takes the file name from the link, inserts the
 * emoticon and refuses the navigation. The free functions find out the editor's kind by casting.
 */
#include "compose/ufrmFace.h"

#include "compose/ufrmComposeBox.h"
#include "platform/uWebPane.h"
#include "render/uClientFuns.h"
#include "render/uLocalImageUrl.h"
#include "shell/uPathInfo.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTextEdit>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

// For null or any other kind of widget every cast yields null, so nothing is inserted.
void InsertAtCaret(QWidget* Memo, const QString& Text) {
    if (auto* edit = qobject_cast<QTextEdit*>(Memo))
        edit->textCursor().insertText(Text);
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(Memo))
        plain->textCursor().insertText(Text);
    else if (auto* line = qobject_cast<QLineEdit*>(Memo))
        line->insert(Text);
}

QString MemoText(const QWidget* Memo) {
    if (const auto* edit = qobject_cast<const QTextEdit*>(Memo))
        return edit->toPlainText();
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(Memo))
        return plain->toPlainText();
    if (const auto* line = qobject_cast<const QLineEdit*>(Memo))
        return line->text();
    return QString();
}

TfrmFace::TfrmFace(QWidget* Parent)
    : QWidget(Parent, Qt::Popup | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("frmFace"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(FaceWidth, FaceHeight);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    PlMain = new QFrame(this);
    auto* inner = new QVBoxLayout(PlMain);
    inner->setContentsMargins(0, 0, 0, 0);
    WebFace = new TWebPane(PlMain);
    WebFace->setObjectName(QStringLiteral("WebFace"));
    inner->addWidget(WebFace);
    layout->addWidget(PlMain);
    WebFace->SetNavigationFilter([this](const QUrl& Url) { return BeforeNavigate(Url); });
    connect(WebFace, &TWebPane::PageLoaded, this, [this] {
        WebFace->SetBodyScroll(QStringLiteral("no"));
        WebFace->SetBodyBorder(QStringLiteral("none"));
        WebFace->SetBodyMargin(QStringLiteral("0px"));
    });
    WebFace->Navigate(LocalImageUrl(PathInfo().FaceHtmlFile()));
}

TfrmFace* TfrmFace::ShowFor(QWidget* Button, QWidget* Memo) {
    auto* face = new TfrmFace(Button ? Button->window() : nullptr);
    face->MemoInput = Memo;
    if (Button) {
        const QPoint at = Button->mapToGlobal(QPoint(0, 0));
        // With the button at (600, 700) the frame starts at (550, 375): 700 - 80 - 245 = 375, so
        // it ends 80 px above the button.
        QRect frame(QPoint(at.x() - 50, at.y() - 80 - FaceHeight), face->size());
        if (const QScreen* screen = Button->screen()) {
            const QRect free = screen->availableGeometry();
            // QRect::right() is left + width - 1, so on a 1920 px wide area starting at 0 the left
            // edge is at most 1919 - 465 = 1454. std::clamp needs its low bound not above its high
            // one, so the free area must be larger than the picker.
            frame.moveLeft(std::clamp(frame.left(), free.left(), free.right() - FaceWidth));
            frame.moveTop(std::clamp(frame.top(), free.top(), free.bottom() - FaceHeight));
        }
        face->move(frame.topLeft());
    }
    face->show();
    return face;
}

bool TfrmFace::BeforeNavigate(const QUrl& Url) {
    const QUrl page(LocalImageUrl(PathInfo().FaceHtmlFile()));
    // The page itself, with any fragment, and about:blank may load; any other address counts as a
    // click.
    if (Url.adjusted(QUrl::RemoveFragment) == page || Url.toString() == u"about:blank")
        return true;
    const QString name = Url.fileName();
    // TComposeBox is tested first because it is also a QTextEdit, and InsertAtCaret would put the
    // bare code into it. MemoInput is null once the message box is gone; then nothing is inserted,
    // but the picker still closes.
    if (auto* box = qobject_cast<TComposeBox*>(MemoInput.data()); box && !name.isEmpty())
        box->InsertFace(name);
    else if (!name.isEmpty() && MemoInput)
        InsertAtCaret(MemoInput, FaceCode(name));
    // Not inside the page's own callback.
    QTimer::singleShot(0, this, &QWidget::close);
    return false;
}
