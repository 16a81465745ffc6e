#pragma once

// The message box of the room and conversation windows. Emoticons and pictures show as images
// where the caret was, each one character for the caret, deletion and undo; what the box sends
// is its markup text (uComposeText), the same text the plain box of old held. A pasted or
// dropped picture is saved as a captured one is and handed to OnPastePicture; anything else
// pasted arrives as plain text, never as foreign formatting or images.

#include "link/DataUnit.h"
#include "rooms/uComposeText.h"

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
    QString MarkupText() const;

    // A picture that was pasted: the window adds it to its message (InsertPicture).
    std::function<void(const TImageItem& ImageItem)> OnPastePicture;

protected:
    bool canInsertFromMimeData(const QMimeData* Source) const override;
    void insertFromMimeData(const QMimeData* Source) override;

private:
    void InsertImage(const QString& Name, const QString& File, const QString& Markup, int Height);
    void KeepWithinLimit();
    void PlainCaretFormat();

    int FMaxLength = 0;
};
