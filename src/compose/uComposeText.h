#pragma once

// The text a message box with pictures in it sends. The box (TComposeBox) shows each emoticon
// and picture as an image named after its markup; walked in order, its document gives back the
// very text the plain box of old held, markups and all, so the send paths stay as they were.

#include <QList>
#include <QString>

// One run of a box's document: typed text as the document holds it, or one image by its name.
struct TComposePiece {
    QString Text;
    QString ImageName;
};

// Image names: "face:" + the emoticon's file name, "img:" + the picture's digest.
QString FaceImageName(const QString& FaceFile);
QString PictureImageName(const QString& Md5);
// The markup an image stands for ("[face:02.gif]", "[img:<md5>]"); empty for any other name.
QString ImageMarkup(const QString& ImageName);

// The markup text: typed text unchanged but for block and line separators (line feeds) and
// no-break spaces (blanks), each image as its markup; an image of no known name gives nothing.
QString ComposeMarkupText(const QList<TComposePiece>& Pieces);
// The pieces of a markup text as the box makes it: its markups (lower case) as images, the
// rest as text. A copy from one box pasted into another comes back this way.
QList<TComposePiece> ComposePieces(const QString& MarkupText);
// The document position (each character and each image is one) from which a box must be cut so
// that its markup text keeps at most `MaxLength` characters, or -1 when it fits. The cut never
// splits a markup or a character of two units.
int ComposeCutPosition(const QList<TComposePiece>& Pieces, int MaxLength);
