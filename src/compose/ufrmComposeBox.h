#pragma once

// The message box of the room and conversation windows. Emoticons and pictures show as images
// where the caret was, each one character for the caret, deletion and undo; what the box sends
// is its markup text (uComposeText), the same text the plain box of old held. Copied, its
// selection is that markup text, which the boxes paste back as images. A picture pasted or
// dropped from elsewhere is saved as a captured one is and handed to OnPastePicture; anything
// else pasted arrives as plain text, never as foreign formatting or images.

#include "compose/uComposeText.h"
#include "link/DataUnit.h"

#include <QTextEdit>
#include <functional>

class TComposeBox : public QTextEdit {
    Q_OBJECT
public:
    explicit TComposeBox(QWidget* Parent = nullptr);

    // The most markup characters the box holds (0: no limit); anything beyond is cut at the end.
    void SetMaxLength(int MaxLength);
    // The emoticon of the face folder's file at the caret, replacing any selection; its markup
    // as text when the file cannot be shown.
    void InsertFace(const QString& FaceFile);
    // The picture at the caret, replacing any selection; its markup as text when the file
    // cannot be shown.
    void InsertPicture(const TImageItem& ImageItem);
    QList<TComposePiece> Pieces() const;
    static QList<TComposePiece> Pieces(const QTextDocument& Document);
    QString MarkupText() const;

    // A picture that was pasted: the window adds it to its message (InsertPicture).
    std::function<void(const TImageItem& ImageItem)> OnPastePicture;

protected:
    QMimeData* createMimeDataFromSelection() const override;
    bool canInsertFromMimeData(const QMimeData* Source) const override;
    void insertFromMimeData(const QMimeData* Source) override;

private:
    // Shown no higher than `Height`; `Markup` as text when the picture cannot be shown.
    void InsertImage(const QString& Name, const QImage& Image, int Height, const QString& Markup);
    void InsertMarkup(const QString& MarkupText);
    void KeepWithinLimit();
    void PlainCaretFormat();

    int FMaxLength = 0;
};
