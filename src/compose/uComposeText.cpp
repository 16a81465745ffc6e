/*
 * Converts between a message's markup text and the pieces of a box's document. ComposeMarkupText
 * and ComposeCutPosition both go through Walk, so the text sent and the length measured follow the
 * same rules. ComposePieces goes the other way and recognises the same image names as ImageMarkup,
 * because both build their patterns from FaceName and PictureName.
 */
#include "compose/uComposeText.h"

#include "render/uClientFuns.h"

#include <QRegularExpression>

namespace {

const QLatin1String FacePrefix("face:");
const QLatin1String PicturePrefix("img:");
// The names the box gives its images: emoticons 01 to 120, pictures by their digest.
const QString FaceName = QStringLiteral("face:(?:0[1-9]|[1-9][0-9]|1[01][0-9]|120)\\.gif");
const QString PictureName = QStringLiteral("img:[0-9a-f]{32}");

// What one character of the document stands for in the markup text.
QString Plain(QChar C) {
    switch (C.unicode()) {
    case QChar::ParagraphSeparator:
    case QChar::LineSeparator:
        return QStringLiteral("\n");
    case QChar::Nbsp:
        return QStringLiteral(" ");
    case QChar::ObjectReplacementCharacter: // an image whose format was lost
        return QString();
    default:
        return QString(C);
    }
}

// Calls Visit once per document position with its markup, until Visit returns false. An image
// takes one position however long its markup is, and a UTF-16 unit takes one even when it gives no
// text.
template <typename F> void Walk(const QList<TComposePiece>& Pieces, F Visit) {
    int position = 0;
    for (const TComposePiece& piece : Pieces) {
        if (!piece.ImageName.isEmpty()) {
            if (!Visit(position++, ImageMarkup(piece.ImageName), false))
                return;
            continue;
        }
        for (const QChar c : piece.Text)
            if (!Visit(position++, Plain(c), c.isLowSurrogate()))
                return;
    }
}

} // namespace

QString FaceImageName(const QString& FaceFile) {
    return FacePrefix + FaceFile.toLower();
}

QString PictureImageName(const QString& Md5) {
    return PicturePrefix + Md5.toLower();
}

// The whole name must match, so an emoticon number outside the known range gives nothing.
QString ImageMarkup(const QString& ImageName) {
    static const QRegularExpression face(QLatin1Char('^') + FaceName + QLatin1Char('$'));
    static const QRegularExpression picture(QLatin1Char('^') + PictureName + QLatin1Char('$'));
    if (face.match(ImageName).hasMatch())
        return FaceCode(ImageName.mid(FacePrefix.size()));
    if (picture.match(ImageName).hasMatch())
        return ImgCode(ImageName.mid(PicturePrefix.size()));
    return QString();
}

QList<TComposePiece> ComposePieces(const QString& MarkupText) {
    // The group leaves out the brackets, so the capture is the image name itself.
    // "hi[face:02.gif]!" becomes the text "hi", the image "face:02.gif" and the text "!"; brackets
    // around anything else stay text.
    static const QRegularExpression markup(QStringLiteral("\\[(") + FaceName + QLatin1Char('|') +
                                           PictureName + QStringLiteral(")\\]"));
    QList<TComposePiece> pieces;
    qsizetype from = 0;
    for (auto it = markup.globalMatch(MarkupText); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (m.capturedStart() > from)
            pieces.append({MarkupText.mid(from, m.capturedStart() - from), QString()});
        pieces.append({QString(), m.captured(1)});
        from = m.capturedEnd();
    }
    if (from < MarkupText.size())
        pieces.append({MarkupText.mid(from), QString()});
    return pieces;
}

QString ComposeMarkupText(const QList<TComposePiece>& Pieces) {
    QString text;
    Walk(Pieces, [&](int, const QString& Markup, bool) {
        text += Markup;
        return true;
    });
    return text;
}

// Length counts markup characters, but the result counts document positions. With a limit of 5,
// "ab" followed by the image "[face:02.gif]" gives 2, as the 13 characters of the markup no longer
// fit.
int ComposeCutPosition(const QList<TComposePiece>& Pieces, int MaxLength) {
    int length = 0;
    int cut = -1;
    Walk(Pieces, [&](int Position, const QString& Markup, bool SecondUnit) {
        if (length + Markup.size() <= MaxLength) {
            length += Markup.size();
            return true;
        }
        // When only the first half of a surrogate pair fits, the cut steps back one so that both
        // halves go.
        cut = SecondUnit ? Position - 1 : Position;
        return false;
    });
    return cut;
}
