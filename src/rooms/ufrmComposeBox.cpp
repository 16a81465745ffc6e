/*
 * A rich text edit that shows emoticons and pictures inline while its content stays defined by a
 * markup string. InsertFace and InsertPicture both go through InsertImage, which stores the scaled
 * image under a name that ImageMarkup can turn back into markup. Pieces walks the document into
 * text and image names, and both MarkupText and the length limit work from that list. Each text
 * change runs KeepWithinLimit, and each caret move runs PlainCaretFormat, so neither needs calling
 * by the windows that use the box.
 */
#include "rooms/ufrmComposeBox.h"

#include "platform/uCameraSubArea.h"
#include "render/uClientFuns.h"
#include "rooms/uCameraScreen.h"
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

// The plain text of what is being pasted: HTML from elsewhere gives its text only.
QString PastedText(const QMimeData* Source) {
    QString text = Source->hasText() ? Source->text()
                   : Source->hasHtml()
                       ? QTextDocumentFragment::fromHtml(Source->html()).toPlainText()
                       : QString();
    // QTextDocument uses this character as the placeholder of an image; a pasted one would have no
    // image name behind it.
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

// The limit is applied at once, so lowering it cuts text that is already in the box.
void TComposeBox::SetMaxLength(int MaxLength) {
    FMaxLength = MaxLength;
    KeepWithinLimit();
}

void TComposeBox::InsertFace(const QString& FaceFile) {
    InsertImage(FaceImageName(FaceFile), PathInfo().FacePath() + FaceFile, FaceCode(FaceFile),
                FaceSize);
}

void TComposeBox::InsertPicture(const TImageItem& ImageItem) {
    InsertImage(PictureImageName(ImageItem.Md5), ImageItem.ImgFile, ImgCode(ImageItem.Md5),
                PictureHeight);
}

void TComposeBox::InsertImage(const QString& Name, const QString& File, const QString& Markup,
                              int Height) {
    const QImage image(File);
    QTextCursor caret = textCursor();
    // A file that does not load, or a name without markup, goes in as text, so the message still
    // carries the markup it was given.
    if (image.isNull() || ImageMarkup(Name).isEmpty()) {
        caret.insertText(Markup, QTextCharFormat());
    } else {
        const QImage shown = image.height() > Height
                                 ? image.scaledToHeight(Height, Qt::SmoothTransformation)
                                 : image;
        // The resource is registered before the insertion because the document looks the image up
        // by this name when it lays it out.
        document()->addResource(QTextDocument::ImageResource, QUrl(Name), shown);
        QTextImageFormat format;
        format.setName(Name);
        format.setWidth(shown.width());
        format.setHeight(shown.height());
        caret.insertImage(format);
        caret.setCharFormat(QTextCharFormat());
    }
    setTextCursor(caret);
    setFocus();
}

QList<TComposePiece> TComposeBox::Pieces() const {
    QList<TComposePiece> pieces;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        // Blocks are joined by a separator, not ended by one: three paragraphs give two
        // separators.
        if (block != document()->begin())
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
            // The same face inserted three times in a row is one fragment of length 3 and must
            // yield three pieces.
            for (int k = 0; k < fragment.length(); ++k)
                pieces.append({QString(), name});
        }
    }
    return pieces;
}

QString TComposeBox::MarkupText() const {
    return ComposeMarkupText(Pieces());
}

bool TComposeBox::canInsertFromMimeData(const QMimeData* Source) const {
    return Source->hasImage() || Source->hasText() || Source->hasHtml();
}

void TComposeBox::insertFromMimeData(const QMimeData* Source) {
    const QString text = PastedText(Source);
    // Text wins when the source offers both text and an image; the image is used only when the
    // text is blank.
    if (!text.trimmed().isEmpty() || !Source->hasImage()) {
        textCursor().insertText(text, QTextCharFormat());
        ensureCursorVisible();
        return;
    }
    const std::optional<TImageItem> item =
        SavePastedPicture(ImageAsJpeg(qvariant_cast<QImage>(Source->imageData())));
    // Nothing is inserted here: the handler decides, and a picture that could not be saved is
    // dropped.
    if (item && OnPastePicture)
        OnPastePicture(*item);
}

void TComposeBox::KeepWithinLimit() {
    if (FMaxLength <= 0)
        return;
    const int cut = ComposeCutPosition(Pieces(), FMaxLength);
    if (cut < 0)
        return;
    // Removing text would emit textChanged and enter this method again. The blocker also silences
    // cursorPositionChanged, which is why PlainCaretFormat is called by hand below.
    const QSignalBlocker block(this);
    QTextCursor end(document());
    end.setPosition(cut);
    end.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    end.removeSelectedText();
    moveCursor(QTextCursor::End);
    PlainCaretFormat();
}
