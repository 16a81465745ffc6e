// The text a message box with emoticons and pictures sends, without a display: the markup text
// of its document, the message content built from it, and where the box is cut at its limit.

#include "compose/uComposeText.h"
#include "rooms/uChatRoomState.h"

#include <QtTest>

namespace {

// Table-driven checks of four conversions: pieces to markup to message content, markup back to
// pieces, image names to markup, and the cut position for a limit. Each _data function fills rows,
// and QtTest runs the function of the same name once per row, which reads its columns with QFETCH.
// Pieces and Written translate between piece lists and a brace notation, so a row can be written
// as a plain string. No state passes from one row to the next.
const QString Md5 = QStringLiteral("fa5b1039d2c4e6a8b0c2d4e6f8a0b2c4");

// "{name}" stands for an image of that name, everything else is typed text.
QList<TComposePiece> Pieces(const QString& Notation) {
    QList<TComposePiece> pieces;
    QString text;
    for (qsizetype i = 0; i < Notation.size(); ++i) {
        // A brace that is never closed gives -1, like an ordinary character, and stays text. In
        // "a{x}b" the brace is at i = 1 and close is 3, so the name is mid(2, 1), "x".
        const qsizetype close = Notation.at(i) == u'{' ? Notation.indexOf(u'}', i) : -1;
        if (close < 0) {
            text += Notation.at(i);
            continue;
        }
        // Text collected so far goes in before the image to keep the order. Between adjacent
        // images there is none, and no empty piece is added.
        if (!text.isEmpty())
            pieces.append({text, QString()});
        text.clear();
        pieces.append({QString(), Notation.mid(i + 1, close - i - 1)});
        // The loop's own increment then steps past the closing brace.
        i = close;
    }
    if (!text.isEmpty())
        pieces.append({text, QString()});
    return pieces;
}

// The pieces written back in that notation.
QString Written(const QList<TComposePiece>& Pieces) {
    QString written;
    // An empty ImageName marks a text piece.
    for (const TComposePiece& piece : Pieces)
        written += piece.ImageName.isEmpty() ? piece.Text : "{" + piece.ImageName + "}";
    return written;
}

} // namespace

class TstRoomsCompose : public QObject {
    Q_OBJECT
private slots:
    void documentGivesTheOldMarkup_data();
    void documentGivesTheOldMarkup();
    void markupGivesBackTheImages_data();
    void markupGivesBackTheImages();
    void imageNames_data();
    void imageNames();
    void cutKeepsTheLimitInMarkup_data();
    void cutKeepsTheLimitInMarkup();
};

void TstRoomsCompose::documentGivesTheOldMarkup_data() {
    QTest::addColumn<QString>("document");
    QTest::addColumn<QString>("markup");
    QTest::addColumn<QString>("content"); // what the room sends
    // The same picture twice: pic is an image in the notation of Pieces, code is the markup it
    // must turn into.
    const QString pic = "{img:" + Md5 + "}";
    const QString code = "[img:" + Md5 + "]";
    QTest::newRow("plain text") << "今天看多"
                                << "今天看多"
                                << "今天看多";
    QTest::newRow("several emoticons") << "好{face:02.gif}{face:02.gif}{face:120.gif}"
                                       << "好[face:02.gif][face:02.gif][face:120.gif]"
                                       << "好[face:02.gif][face:02.gif][face:120.gif]";
    QTest::newRow("a picture") << pic << code << code;
    // Paragraph separator U+2029 and line separator U+2028 both become a newline in the markup;
    // the content then has a break tag before that newline and non-breaking spaces for the blanks.
    QTest::newRow("mixed, line breaks")
        << QString("看图\u2029" + pic + "\u2029{face:01.gif} 好\u2028完")
        << QString("看图\n" + code + "\n[face:01.gif] 好\n完")
        << QString("看图&nbsp;<br>\n" + code + "&nbsp;<br>\n[face:01.gif]&nbsp;好&nbsp;<br>\n完");
    // Escaping happens in the content, not in the markup. The typed non-breaking space is a plain
    // space in the markup and ends up like the other spaces in the content. The typed emoticon
    // code passes through unchanged.
    QTest::newRow("characters to escape") << "[face:01.gif] a<b & [c]\u00a0d"
                                          << "[face:01.gif] a<b & [c] d"
                                          << "[face:01.gif]&nbsp;a&lt;b&nbsp;&amp;&nbsp;[c]&nbsp;d";
    QTest::newRow("typed markup of a picture is only text") << "<" + code + ">"
                                                            << "<" + code + ">"
                                                            << "&lt;" + code + "&gt;";
    // Images with names outside the known forms and a bare object replacement character are
    // dropped, while the text around them joins up.
    QTest::newRow("unknown images and stray objects")
        << QString("a{face:121.gif}{img:nothex}{x}\ufffcb") << "ab"
        << "ab";
    // The link has to end at the space, or the emoticon's code would become part of the address.
    QTest::newRow("link before an emoticon")
        << "http://vx.cn/a {face:03.gif}"
        << "http://vx.cn/a [face:03.gif]"
        << "<a href=\"http://vx.cn/a\" target=\"_blank\"><font "
           "color=\"#0000ff\">http://vx.cn/a</font></a>&nbsp;[face:03.gif]";
    QTest::newRow("only images") << "{face:09.gif}"
                                 << "[face:09.gif]"
                                 << "[face:09.gif]";
}

void TstRoomsCompose::documentGivesTheOldMarkup() {
    QFETCH(QString, document);
    QFETCH(QString, markup);
    QFETCH(QString, content);
    const QString text = ComposeMarkupText(Pieces(document));
    QCOMPARE(text, markup);
    TMeInfo me;
    me.UserId = QStringLiteral("zj01");
    TChatRoomState room(me);
    TMessageItem item;
    // BuildMessage fills item. QCOMPARE leaves the function on a mismatch, so the content is
    // compared only after the message was accepted.
    QCOMPARE(
        room.BuildMessage(text, TFont(), QStringLiteral("同步历程"), QString(), QString(), item),
        TChatRoomState::TSendCheck::Ok);
    QCOMPARE(item.Content, content);
}

void TstRoomsCompose::markupGivesBackTheImages_data() {
    QTest::addColumn<QString>("markup");
    QTest::addColumn<QString>("document");
    QTest::newRow("text") << "a<b & [c]"
                          << "a<b & [c]";
    QTest::newRow("emoticons and a picture") << "x[face:01.gif][face:120.gif]\n[img:" + Md5 + "]y"
                                             << "x{face:01.gif}{face:120.gif}\n{img:" + Md5 + "}y";
    // Only what a box writes: its own markups, in lower case.
    QTest::newRow("not the box's") << "[FACE:01.GIF][face:121.gif][img:" + Md5.left(31) + "]"
                                   << "[FACE:01.GIF][face:121.gif][img:" + Md5.left(31) + "]";
}

void TstRoomsCompose::markupGivesBackTheImages() {
    QFETCH(QString, markup);
    QFETCH(QString, document);
    QCOMPARE(Written(ComposePieces(markup)), document);
    // The round trip must lose nothing: text that merely resembles a markup has to come back
    // exactly as it was.
    QCOMPARE(ComposeMarkupText(ComposePieces(markup)), markup);
}

void TstRoomsCompose::imageNames_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("markup");
    // The name function runs while the table is built, so a row holds its result, and an empty
    // markup means the name was refused. Letter case is normalised to lower case.
    QTest::newRow("emoticon") << FaceImageName("07.Gif") << "[face:07.gif]";
    QTest::newRow("three digits") << FaceImageName("100.gif") << "[face:100.gif]";
    QTest::newRow("one digit") << FaceImageName("7.gif") << "";
    QTest::newRow("beyond the set") << FaceImageName("121.gif") << "";
    QTest::newRow("other file") << FaceImageName("01.png") << "";
    // A file name holding brackets could otherwise close its own markup and open a second one.
    QTest::newRow("markup breaker") << FaceImageName("01.gif][img:x") << "";
    QTest::newRow("picture") << PictureImageName(Md5.toUpper()) << "[img:" + Md5 + "]";
    QTest::newRow("short digest") << PictureImageName(Md5.left(31)) << "";
    // Passed to ImageMarkup directly, without a name function, since a document can hold image
    // names from elsewhere.
    QTest::newRow("foreign") << "http://elsewhere/x.png"
                             << "";
}

void TstRoomsCompose::imageNames() {
    QFETCH(QString, name);
    QFETCH(QString, markup);
    QCOMPARE(ImageMarkup(name), markup);
}

void TstRoomsCompose::cutKeepsTheLimitInMarkup_data() {
    QTest::addColumn<QString>("document");
    QTest::addColumn<int>("limit");
    QTest::addColumn<int>("cut");
    // The limit counts markup characters, whereas the cut is a position in the document, where an
    // image takes one place. A cut of -1 means that everything fits.
    QTest::newRow("fits") << "abc" << 3 << -1;
    QTest::newRow("text beyond") << "abcdef" << 4 << 4;
    // An emoticon counts as its 13 characters of markup, not as one.
    QTest::newRow("emoticon fits") << "ab{face:01.gif}" << 15 << -1;
    // The emoticon would bring the length to 2 + 13 = 15, over 14, so the cut falls before it; a
    // markup is not split.
    QTest::newRow("emoticon does not fit") << "ab{face:01.gif}c" << 14 << 2;
    // The picture's markup is 5 + 32 + 1 = 38 characters, so with "a" it fills 39 exactly. The cut
    // is 2 because the picture is one place in the document.
    QTest::newRow("picture after text") << "a{img:" + Md5 + "}b" << 39 << 2;
    QTest::newRow("line break counts one") << "a\u2029b" << 2 << 2;
    // The last character is a surrogate pair at units 2 and 3. A cut at 3 would leave half of it,
    // so the cut moves back to 2.
    QTest::newRow("two-unit character") << QString("ab\U0001F600") << 3 << 2;
    QTest::newRow("empty") << "" << 0 << -1;
}

void TstRoomsCompose::cutKeepsTheLimitInMarkup() {
    QFETCH(QString, document);
    QFETCH(int, limit);
    QFETCH(int, cut);
    QCOMPARE(ComposeCutPosition(Pieces(document), limit), cut);
}

// This main creates a QCoreApplication, which needs no window system.
QTEST_GUILESS_MAIN(TstRoomsCompose)
#include "tst_rooms_compose.moc"
