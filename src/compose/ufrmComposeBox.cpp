/*
 * An edit box that shows emoticons and pictures as images but reads, copies and limits its content
 * as markup text. An image is inserted under a name that ImageMarkup knows, and Pieces reads those
 * names back from the document for MarkupText, copying and the length check. Pasting takes one of
 * three ways: markup from such a box, plain text, or a picture handed to OnPastePicture. Each text
 * change runs KeepWithinLimit, which cuts whatever passes the limit.
 */
#include "compose/ufrmComposeBox.h"

#include "compose/uCameraScreen.h"
#include "platform/uCameraSubArea.h"
#include "platform/uMessageBox.h"
#include "render/uClientFuns.h"
#include "shell/uPathInfo.h"

#include <QImage>
#include <QMimeData>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextDocumentFragment>
#include <QTextImageFormat>
#include <QUrl>

namespace {

constexpr int FaceSize = 24;
constexpr int PictureHeight = 80;
// What the boxes copy: the markup text of the selection.
const QString ComposeMime = QStringLiteral("application/x-vornex-compose");

// The plain text of what is being pasted: HTML from elsewhere gives its text only.
QString PastedText(const QMimeData* Source) {
    QString text = Source->hasText() ? Source->text()
                   : Source->hasHtml()
                       ? QTextDocumentFragment::fromHtml(Source->html()).toPlainText()
                       : QString();
    // In a document this character stands for an image, so one arriving as plain text is dropped.
    return text.remove(QChar::ObjectReplacementCharacter);
}

} // namespace

TComposeBox::TComposeBox(QWidget* Parent)
    : QTextEdit(Parent) {
    setAcceptRichText(false);
    connect(this, &QTextEdit::textChanged, this, &TComposeBox::KeepWithinLimit);
    connect(this, &QTextEdit::cursorPositionChanged, this, &TComposeBox::PlainCaretFormat);
}

// Text typed or set next to an image must not take the image's format.
void TComposeBox::PlainCaretFormat() {
    if (currentCharFormat().isImageFormat())
        setCurrentCharFormat(QTextCharFormat());
}

// A limit of 0 or less means none; a lower limit shortens the present text at once.
void TComposeBox::SetMaxLength(int MaxLength) {
    FMaxLength = MaxLength;
    KeepWithinLimit();
}

void TComposeBox::InsertFace(const QString& FaceFile) {
    InsertImage(FaceImageName(FaceFile), QImage(PathInfo().FacePath() + FaceFile), FaceSize,
                FaceCode(FaceFile));
}

void TComposeBox::InsertPicture(const TImageItem& ImageItem) {
    InsertImage(PictureImageName(ImageItem.Md5), QImage(ImageItem.ImgFile), PictureHeight,
                ImgCode(ImageItem.Md5));
}

void TComposeBox::InsertImage(const QString& Name, const QImage& Image, int Height,
                              const QString& Markup) {
    QTextCursor caret = textCursor();
    // When the image cannot be loaded or its name has no markup, the markup goes in as typed text,
    // so the message still carries it.
    if (Image.isNull() || ImageMarkup(Name).isEmpty()) {
        caret.insertText(Markup, QTextCharFormat());
    } else {
        // Images are only ever made smaller: a picture 200 wide and 160 high is shown at 100 by
        // 80, one 50 high stays as it is.
        const QImage shown = Image.height() > Height
                                 ? Image.scaledToHeight(Height, Qt::SmoothTransformation)
                                 : Image;
        // The resource must have the same name as the format below, since the document finds the
        // image by it. InsertMarkup looks it up the same way.
        document()->addResource(QTextDocument::ImageResource, QUrl(Name), shown);
        QTextImageFormat format;
        format.setName(Name);
        format.setWidth(shown.width());
        format.setHeight(shown.height());
        caret.insertImage(format);
        caret.setCharFormat(QTextCharFormat());
    }
    // textCursor gave a copy, so the box's own caret has to be set from it.
    setTextCursor(caret);
    setFocus();
}

QList<TComposePiece> TComposeBox::Pieces() const {
    return Pieces(*document());
}

QList<TComposePiece> TComposeBox::Pieces(const QTextDocument& Document) {
    QList<TComposePiece> pieces;
    for (QTextBlock block = Document.begin(); block.isValid(); block = block.next()) {
        // The break between two blocks takes one document position, so it needs a piece of its
        // own. This keeps Walk's count equal to the document's positions, on which KeepWithinLimit
        // relies, and gives the line feed in the text.
        if (block != Document.begin())
            pieces.append({QString(QChar::ParagraphSeparator), QString()});
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            if (!format.isImageFormat()) {
                pieces.append({fragment.text(), QString()});
                continue;
            }
            // Equal images side by side share one fragment.
            const QString name = format.toImageFormat().name();
            // Each image takes one position of the fragment, so a fragment of length 3 is the same
            // image three times.
            for (int k = 0; k < fragment.length(); ++k)
                pieces.append({QString(), name});
        }
    }
    return pieces;
}

QString TComposeBox::MarkupText() const {
    return ComposeMarkupText(Pieces());
}

QMimeData* TComposeBox::createMimeDataFromSelection() const {
    // A scratch document holding just the selection lets Pieces read it like a whole box.
    QTextDocument selection;
    QTextCursor(&selection).insertFragment(textCursor().selection());
    const QString text = ComposeMarkupText(Pieces(selection));
    auto* mime = new QMimeData;
    mime->setText(text);
    mime->setData(ComposeMime, text.toUtf8());
    return mime;
}

bool TComposeBox::canInsertFromMimeData(const QMimeData* Source) const {
    return Source->hasImage() || Source->hasText() || Source->hasHtml();
}

void TComposeBox::insertFromMimeData(const QMimeData* Source) {
    // The box's own format comes first, because its plain text would bring images back as typed
    // markup.
    if (Source->hasFormat(ComposeMime)) {
        InsertMarkup(QString::fromUtf8(Source->data(ComposeMime)));
        return;
    }
    const QString text = PastedText(Source);
    // Text wins over a picture when the source offers both, unless the text is blank.
    if (!text.trimmed().isEmpty() || !Source->hasImage()) {
        textCursor().insertText(text, QTextCharFormat());
        ensureCursorVisible();
        return;
    }
    if (!OnPastePicture)
        return;
    const std::optional<TImageItem> item =
        SavePastedPicture(ImageAsJpeg(qvariant_cast<QImage>(Source->imageData())));
    if (item)
        OnPastePicture(*item);
    else
        ShowMessageBox(this, QStringLiteral("无法保存粘贴的图片！"), QStringLiteral("提示"),
                       TMsgIcon::Error);
}

// Emoticons come back from the face folder; a picture only where this box still holds it (a
// picture of another message is not in this one's picture list), else it is left out.
void TComposeBox::InsertMarkup(const QString& MarkupText) {
    // This cursor only groups the pieces into one undo step. The insertions use the box's own
    // cursor, which moves on with each piece and so keeps them in order.
    QTextCursor caret = textCursor();
    caret.beginEditBlock();
    for (const TComposePiece& piece : ComposePieces(MarkupText)) {
        if (piece.ImageName.isEmpty()) {
            textCursor().insertText(piece.Text, QTextCharFormat());
            continue;
        }
        const QImage held = qvariant_cast<QImage>(
            document()->resource(QTextDocument::ImageResource, QUrl(piece.ImageName)));
        if (!held.isNull())
            InsertImage(piece.ImageName, held, held.height(), QString());
        else if (piece.ImageName.startsWith(QLatin1String("face:"))) // installed as "NN.Gif"
            InsertFace(
                piece.ImageName.mid(5).replace(QLatin1String(".gif"), QLatin1String(".Gif")));
    }
    caret.endEditBlock();
}

// Removes the end of the content, even when the new text was typed in the middle, and leaves the
// caret at the end.
void TComposeBox::KeepWithinLimit() {
    if (FMaxLength <= 0)
        return;
    const int cut = ComposeCutPosition(Pieces(), FMaxLength);
    if (cut < 0)
        return;
    // Without the blocker, the removal would emit textChanged and call this method again. It also
    // holds back cursorPositionChanged, which is why PlainCaretFormat is called directly at the
    // end.
    const QSignalBlocker block(this);
    QTextCursor end(document());
    end.setPosition(cut);
    end.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    end.removeSelectedText();
    moveCursor(QTextCursor::End);
    PlainCaretFormat();
}
