// Emoticons and pictures on real widgets and panes: the installed emoticons render, the picker
// inserts codes, the picture tools fill the message box, the message box shows emoticons and
// pasted pictures as images and sends their markups, and the capture layer's overlay.

#include "compose/ufrmComposeBox.h"
#include "compose/ufrmFace.h"
#include "link/uKestAppClient.h"
#include "link/uTransferNames.h"
#include "main/ufrmMain.h"
#include "main/ufrmTalk.h"
#include "platform/uCameraSubArea.h"
#include "platform/uMessageBox.h"
#include "platform/uWebPane.h"
#include "render/uClientFuns.h"
#include "render/uDataManage.h"
#include "render/uLocalImageUrl.h"
#include "rooms/ufrmChat.h"
#include "rooms/ufrmRoomPictures.h"
#include "shell/uPathInfo.h"
#include "support/GuiTestMain.h"
#include "support/PaneScript.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>

namespace {

// Drives real windows with synthetic input and compares the resulting markup, image lists and
// clipboard. initTestCase has to run first: it sets up the folder with the emoticons, registers
// the picture features and diverts message boxes into FBoxes, which later tests read. Picker tests
// wait for the web page, click an emoticon and take the picker's deletion as the sign that the
// choice was made. Capture tests swap the capture functions for lambdas that note the window's
// state. The tests share the folder, FBoxes and the system clipboard, so they set or clear what
// they compare.
bool WaitLoaded(TWebPane& Pane) {
    // The spy records just the signals sent after it is built, so call this straight after
    // starting a navigation, before the event loop runs again. It gives false after 15 seconds
    // without a load.
    QSignalSpy loaded(&Pane, &TWebPane::PageLoaded);
    return loaded.wait(15000);
}

// Counts the pictures of the pane that are loaded at their 24-pixel size.
const QString LoadedFaces = QStringLiteral(
    "Array.from(document.images).filter(i => i.complete && i.naturalWidth == 24).length");

// A room window of its own, shown and usable.
struct TShownRoom {
    // Room is built from Client and Store, so they are declared before it; members are destroyed
    // in reverse order, which keeps both alive until the window is gone.
    TKestAppClient Client;
    TDataManage Store;
    TfrmChat Room{Client, Store};
    TShownRoom() {
        // Room is a member and not a heap object, so deleting it on close would destroy it twice.
        Room.setAttribute(Qt::WA_DeleteOnClose, false);
        Room.EnableAllControl(true);
        Room.show();
    }
};

// The images of a message box, by name, in order.
QStringList Images(const TComposeBox* Box) {
    QStringList names;
    for (const TComposePiece& piece : Box->Pieces())
        if (!piece.ImageName.isEmpty())
            names << piece.ImageName;
    return names;
}

QString Md5Of(const QByteArray& Bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(Bytes, QCryptographicHash::Md5).toHex());
}

QWidget* TopLevel(const QString& Name) {
    // Hidden windows are passed over, so one that was closed but not yet deleted is not mistaken
    // for an open one.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == Name && w->isVisible())
            return w;
    return nullptr;
}

} // namespace

class TestRoomsFace : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void installedEmoticonsRender();
    void pickerInsertsTheClickedCode();
    void pickerIgnoresItsOwnPage();
    void roomToolsFillTheMessage();
    void hiddenCaptureRestoresTheWindow_data();
    void hiddenCaptureRestoresTheWindow();
    void overlayPutsTheDraggedAreaOnTheClipboard();
    void talkWindowUsesThePictureTools();
    void messageBoxShowsEmoticonsAndPastedPictures();
    void pasteFromElsewhereGivesPlainText_data();
    void pasteFromElsewhereGivesPlainText();

private:
    // Texts of the message boxes raised so far. It is kept across tests, so clear it before the
    // step whose message is compared.
    QStringList FBoxes;
    // Serves as the bin folder and holds the test's own picture files; it is removed when the test
    // object is destroyed.
    QTemporaryDir FDir;
};

void TestRoomsFace::initTestCase() {
    // A bin folder of its own with the installed emoticons of the build.
    SetPathInfoBinPath(FDir.path());
    const QDir installed(qEnvironmentVariable("VX_BIN_DIR") + "/images/face");
    // QFile::copy does not overwrite and fails if the target folder is missing, so each copy is
    // verified.
    for (const QString& name : installed.entryList(QDir::Files))
        QVERIFY(QFile::copy(installed.filePath(name), PathInfo().FacePath() + name));
    QVERIFY(QFileInfo::exists(PathInfo().FaceHtmlFile()));
    // Done before the first room window is built; the tests later reach the image list through
    // TfrmChat::Features().
    RegisterRoomPictureFeatures();
    // The hook records the text and answers true, so a test can read a message that nobody is
    // there to dismiss.
    SetMessageBoxHook([this](QWidget*, const QString& Text, const QString&, TMsgIcon) {
        FBoxes << Text;
        return true;
    });
}

void TestRoomsFace::installedEmoticonsRender() {
    TWebPane page;
    page.resize(600, 400);
    page.show();
    page.Navigate(LocalImageUrl(PathInfo().FaceHtmlFile()));
    QVERIFY(WaitLoaded(page));
    // Polled, because pictures can finish loading after the page has reported itself loaded.
    QTRY_COMPARE_WITH_TIMEOUT(EvaluateInPane(page, LoadedFaces).toInt(), 120, 10000);
    QCOMPARE(EvaluateInPane(page, "document.links.length").toInt(), 120);

    // The markups a message carries, in any case, expand to installed pictures.
    TWebPane pane;
    pane.show();
    QString markups;
    for (int n = 1; n <= 120; ++n) {
        // Padding to two digits gives "01.Gif" for 1 and "100.Gif" for 100. Odd numbers keep the
        // code as made and even ones are put in upper case, so both spellings are covered in one
        // page.
        const QString code = FaceCode(QStringLiteral("%1.Gif").arg(n, 2, 10, QChar('0')));
        markups += n % 2 ? code : code.toUpper();
    }
    WriteHtmlToWeb(&pane, RenderReceivedContent("<p>" + markups + "</p>"), true, false);
    QTRY_COMPARE_WITH_TIMEOUT(EvaluateInPane(pane, LoadedFaces).toInt(), 120, 10000);
}

void TestRoomsFace::pickerInsertsTheClickedCode() {
    QWidget window;
    auto* memo = new QTextEdit(&window);
    memo->setPlainText("ab");
    auto* button = new QPushButton("发送表情", &window);
    button->move(300, 400);
    window.resize(600, 500);
    window.move(100, 100);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The caret goes between "a" and "b", so the comparisons below show that codes land at the
    // caret and not at the end.
    QTextCursor caret = memo->textCursor();
    caret.setPosition(1);
    memo->setTextCursor(caret);

    // A QPointer becomes null when its object is deleted, which is how the tests see that the
    // picker has closed itself.
    QPointer<TfrmFace> face = TfrmFace::ShowFor(button, memo);
    const QPoint at = button->mapToGlobal(QPoint(0, 0));
    // QRect's bottom is the last row inside the rectangle, one less than top plus height, hence
    // the added pixel. The picker's lower edge lies 80 pixels above the button's top and its left
    // edge 50 pixels left of the button.
    QCOMPARE(face->geometry().bottomLeft() + QPoint(0, 1), QPoint(at.x() - 50, at.y() - 80));
    QCOMPARE(face->size(), QSize(465, 245));
    QVERIFY(WaitLoaded(*face->WebFace));
    QTRY_COMPARE_WITH_TIMEOUT(EvaluateInPane(*face->WebFace, LoadedFaces).toInt(), 120, 10000);
    // A real click on the first emoticon's cell.
    QTest::qWait(200);
    // The pane hands its input to its focus proxy, so the click is sent to that widget and not to
    // the pane itself.
    QWidget* surface = face->WebFace->focusProxy();
    QVERIFY(surface);
    QTest::mouseClick(surface, Qt::LeftButton, {}, QPoint(16, 16));
    QTRY_VERIFY_WITH_TIMEOUT(face.isNull(), 10000);
    QCOMPARE(memo->toPlainText(), "a[face:01.gif]b");

    // A later emoticon through its link.
    face = TfrmFace::ShowFor(button, memo);
    QVERIFY(WaitLoaded(*face->WebFace));
    // The link is found by its exact file name, with a capital G. The trailing 1 gives the script
    // a number as its result, as click() returns nothing.
    EvaluateInPane(*face->WebFace, "document.querySelector('a[href=\"120.Gif\"]').click(); 1");
    QTRY_VERIFY_WITH_TIMEOUT(face.isNull(), 10000);
    // The second code follows the first, so an insertion has to leave the caret behind the
    // inserted text.
    QCOMPARE(memo->toPlainText(), "a[face:01.gif][face:120.gif]b");
}

void TestRoomsFace::pickerIgnoresItsOwnPage() {
    QTextEdit memo;
    // The picker also opens without a button to place it by.
    QPointer<TfrmFace> face = TfrmFace::ShowFor(nullptr, &memo);
    QVERIFY(WaitLoaded(*face->WebFace));
    // A pick arrives as a navigation, and so does loading the emoticon page itself. The latter
    // must neither close the picker nor insert anything.
    face->WebFace->Navigate(LocalImageUrl(PathInfo().FaceHtmlFile()));
    QVERIFY(WaitLoaded(*face->WebFace));
    QVERIFY(!face.isNull());
    QCOMPARE(memo.toPlainText(), QString());
    face->close();
}

void TestRoomsFace::roomToolsFillTheMessage() {
    TShownRoom shown;
    QVERIFY(QTest::qWaitForWindowExposed(&shown.Room));
    TfrmChat& room = shown.Room;
    for (QPushButton* b :
         {room.BtnMesFace, room.BtnOPenImg, room.BtnCutScreen, room.BtnCutScreenMenu})
        QVERIFY2(b->isEnabled(), qPrintable(b->objectName()));
    TComposeBox* memo = room.MmoMesContent;
    memo->setPlainText("abcd");
    QTextCursor caret = memo->textCursor();
    caret.setPosition(1);
    // Keeping the anchor at 1 while moving to 3 makes a selection, which the picture has to
    // replace: "abcd" becomes "a", picture, "d".
    caret.setPosition(3, QTextCursor::KeepAnchor); // "bc" selected
    memo->setTextCursor(caret);
    const QString file = FDir.filePath("shot.png");
    QImage shot(30, 20, QImage::Format_RGB32);
    shot.fill(Qt::blue);
    QVERIFY(shot.save(file));
    const QString md5 = FileMd5(file);

    TRoomPictures& tools = TRoomPictures::Of(room);
    // One tools object belongs to a room. A new one per call would lose the image list and the
    // replaced functions.
    QCOMPARE(&TRoomPictures::Of(room), &tools);
    QString chosen = file;
    // The lambda reads chosen by reference, so assigning to it later changes what the next click
    // on the button picks.
    tools.ChoosePictureFile = [&](QWidget*) { return chosen; };
    QTest::mouseClick(room.BtnOPenImg, Qt::LeftButton);
    QCOMPARE(memo->MarkupText(), "a[img:" + md5 + "]d");
    QCOMPARE(memo->toPlainText(), QString("a\ufffcd")); // shown as the picture
    QCOMPARE(tools.ImageList.Count(), 1);
    // The image data names the file by its digest and keeps the extension of the chosen file.
    QCOMPARE(TfrmChat::Features().BuildImageData(room),
             "{\"imagelist\":[{\"filename\":\"" + md5 + ".png\"}]}");
    // An empty path stands for the cancelled dialog. The unchanged count and markup checked below
    // cover this click as well as the one on the missing file.
    chosen.clear(); // a cancelled dialog
    QTest::mouseClick(room.BtnOPenImg, Qt::LeftButton);
    chosen = FDir.filePath("missing.png");
    FBoxes.clear();
    QTest::mouseClick(room.BtnOPenImg, Qt::LeftButton);
    QCOMPARE(FBoxes, QStringList{"无法读取图片文件：" + chosen});
    QCOMPARE(tools.ImageList.Count(), 1);
    QCOMPARE(memo->MarkupText(), "a[img:" + md5 + "]d");
    TfrmChat::Features().ClearImageList(room);
    QCOMPARE(tools.ImageList.Count(), 0);

    // The emoticon button opens the picker on the message box, the "↓" its capture options.
    QTest::mouseClick(room.BtnMesFace, Qt::LeftButton);
    QPointer<TfrmFace> face = qobject_cast<TfrmFace*>(TopLevel("frmFace"));
    QVERIFY(face);
    QCOMPARE(face->MemoInput.data(), memo);
    face->close();
    QTRY_VERIFY(face.isNull());
    QTest::mouseClick(room.BtnCutScreenMenu, Qt::LeftButton);
    QTRY_VERIFY(tools.PpMenuCutScreen->isVisible());
    QCOMPARE(tools.PpMenuCutScreen->actions().size(), 2);
    // Capturing without hiding the window is the option ticked at the start.
    QVERIFY(tools.mnNoHide->isChecked());
    tools.PpMenuCutScreen->hide();
}

void TestRoomsFace::hiddenCaptureRestoresTheWindow_data() {
    // Whether the hiding option is used, and what the capture returns: 1 for a picked area, 0 for
    // a cancelled one.
    QTest::addColumn<bool>("hide");
    QTest::addColumn<int>("result");
    QTest::newRow("hidden, picked") << true << 1;
    QTest::newRow("hidden, cancelled") << true << 0;
    QTest::newRow("shown, picked") << false << 1;
}

void TestRoomsFace::hiddenCaptureRestoresTheWindow() {
    QFETCH(bool, hide);
    QFETCH(int, result);
    // Without a main window the room's own window is the one hidden.
    TShownRoom shown;
    QVERIFY(QTest::qWaitForWindowExposed(&shown.Room));
    TfrmChat& room = shown.Room;
    TRoomPictures& tools = TRoomPictures::Of(room);
    bool minimisedDuringCapture = false;
    // The first function stands for the capture and gives its result, the second supplies the JPEG
    // bytes. The window's state is read inside the first because it is already restored when the
    // trigger returns.
    tools.CaptureLibrary = {[&] {
                                minimisedDuringCapture = room.isMinimized();
                                return result;
                            },
                            [] { return QByteArray("\xff\xd8 jpeg"); }};
    (hide ? tools.mnHide : tools.mnNoHide)->trigger();
    QVERIFY((hide ? tools.mnHide : tools.mnNoHide)->isChecked());
    QCOMPARE(minimisedDuringCapture, hide);
    // Restoring must not depend on the result: a cancelled capture would otherwise leave the user
    // with a minimised window.
    QVERIFY(!room.isMinimized());
    QCOMPARE(tools.ImageList.Count(), result == 1 ? 1 : 0);
    QCOMPARE(room.MmoMesContent->MarkupText().startsWith("[img:"), result == 1);
    if (result == 1) {
        // The capture button takes the ticked option.
        QTest::mouseClick(room.BtnCutScreen, Qt::LeftButton);
        // The bytes are the same as before, yet the second capture adds an entry of its own.
        QCOMPARE(tools.ImageList.Count(), 2);
    }
}

void TestRoomsFace::overlayPutsTheDraggedAreaOnTheClipboard() {
    QApplication::clipboard()->setText("before");
    // The overlay runs its own loop; the drag comes from a timer.
    QTimer::singleShot(300, [] {
        QWidget* overlay = TopLevel("CameraSubArea");
        QVERIFY(overlay);
        QTest::mousePress(overlay, Qt::LeftButton, {}, QPoint(10, 20));
        QTest::mouseMove(overlay, QPoint(40, 50));
        // The size comes from the press and release points: 70 - 10 = 60 wide and 60 - 20 = 40
        // high. The move in between does not count.
        QTest::mouseRelease(overlay, Qt::LeftButton, {}, QPoint(70, 60));
    });
    QCOMPARE(CameraSubArea(), 1);
    QCOMPARE(QApplication::clipboard()->image().size(), QSize(60, 40));
    QVERIFY(QImage::fromData(ClipboardImageAsJpeg(), "JPG").size() == QSize(60, 40));

    // A text on the clipboard shows whether a cancelled overlay leaves it alone; as it is no
    // image, the JPEG bytes must then be empty.
    QApplication::clipboard()->setText("kept");
    QTimer::singleShot(300, [] {
        QWidget* overlay = TopLevel("CameraSubArea");
        QVERIFY(overlay);
        QTest::keyClick(overlay, Qt::Key_Escape);
    });
    QCOMPARE(CameraSubArea(), 0);
    QCOMPARE(QApplication::clipboard()->text(), "kept");
    QVERIFY(ClipboardImageAsJpeg().isEmpty());
}

void TestRoomsFace::talkWindowUsesThePictureTools() {
    TfrmMain main;
    // With an empty function here the main window cannot end the test process through it.
    main.Terminate = [] {};
    auto* talk = new TfrmTalk(main);
    talk->show();
    QVERIFY(QTest::qWaitForWindowExposed(talk));

    QVERIFY(talk->BtnFace->isEnabled());
    QTest::mouseClick(talk->BtnFace, Qt::LeftButton);
    QPointer<TfrmFace> face = qobject_cast<TfrmFace*>(TopLevel("frmFace"));
    QVERIFY(face);
    QCOMPARE(face->MemoInput.data(), talk->MmoMes);
    face->close();
    QTRY_VERIFY(face.isNull());

    bool minimised = false;
    // Here the capture functions belong to the talk window itself, not to a separate tools object
    // as in a room.
    talk->CaptureLibrary = {[&] {
                                minimised = talk->isMinimized();
                                return 1;
                            },
                            [] { return QByteArray("\xff\xd8 captured"); }};
    talk->BtnCapture->menu()->actions().last()->trigger(); // "隐藏当前窗口"
    // The flag was set during the capture; by now the window must be back.
    QVERIFY(minimised);
    QVERIFY(!talk->isMinimized());
    QCOMPARE(talk->ImageList().size(), 1);
    QCOMPARE(talk->MmoMes->MarkupText(), "[img:" + talk->ImageList().first().Md5 + "]");
    talk->close();
}

void TestRoomsFace::messageBoxShowsEmoticonsAndPastedPictures() {
    TShownRoom shown;
    QVERIFY(QTest::qWaitForWindowExposed(&shown.Room));
    TfrmChat& room = shown.Room;
    TComposeBox* memo = room.MmoMesContent;
    TRoomPictures& tools = TRoomPictures::Of(room);
    memo->setPlainText("看");
    memo->moveCursor(QTextCursor::End);

    // The picked emoticon shows as its picture, not as its code.
    QPointer<TfrmFace> face = TfrmFace::ShowFor(room.BtnMesFace, memo);
    QVERIFY(WaitLoaded(*face->WebFace));
    EvaluateInPane(*face->WebFace, "document.querySelector('a[href=\"02.Gif\"]').click(); 1");
    QTRY_VERIFY_WITH_TIMEOUT(face.isNull(), 10000);
    QCOMPARE(Images(memo), QStringList{"face:02.gif"});
    QVERIFY(!memo->toPlainText().contains("[face:"));

    // A picture pasted with the paste key is saved under its digest in the capture folder and
    // joins the message.
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    // The expected digest is taken over the JPEG encoding of the picture, so the paste has to
    // encode it in the same way to reach the same file name.
    const QString md5 = Md5Of(ImageAsJpeg(picture));
    QApplication::clipboard()->setImage(picture);
    memo->setFocus();
    QTest::keyClick(memo, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(tools.ImageList.Count(), 1);
    const QString saved = PathInfo().CutScreenPath() + md5 + ".jpg";
    QCOMPARE(FileMd5(saved), md5);
    QCOMPARE(Images(memo), QStringList({"face:02.gif", "img:" + md5}));
    QCOMPARE(memo->MarkupText(), "看[face:02.gif][img:" + md5 + "]");
    QCOMPARE(TfrmChat::Features().BuildImageData(room),
             "{\"imagelist\":[{\"filename\":\"" + md5 + ".jpg\"}]}");

    // A picture is one character for the caret, backspace and undo.
    QCOMPARE(memo->textCursor().position(), 3);
    QTest::keyClick(memo, Qt::Key_Backspace);
    QCOMPARE(memo->MarkupText(), "看[face:02.gif]");
    // The image data follows what the box holds now, so a deleted picture is not sent.
    QCOMPARE(TfrmChat::Features().BuildImageData(room), "{\"imagelist\":[]}");
    QTest::keyClick(memo, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(memo->MarkupText(), "看[face:02.gif][img:" + md5 + "]");
    QTest::keyClick(memo, Qt::Key_Left);
    QTest::keyClick(memo, Qt::Key_Left);
    QCOMPARE(memo->textCursor().position(), 1);

    // Copied, the box gives its markup text, and pastes it back as the images.
    QTest::keyClick(memo, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(memo, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), "看[face:02.gif][img:" + md5 + "]");
    memo->moveCursor(QTextCursor::End);
    QTest::keyClick(memo, Qt::Key_V, Qt::ControlModifier);
    // Two images from before and two recreated from the pasted markup.
    QCOMPARE(Images(memo).size(), 4);
    QCOMPARE(memo->MarkupText(), QString("看[face:02.gif][img:" + md5 + "]").repeated(2));
    // The pasted markup refers to a picture already listed, so no second entry appears.
    QCOMPARE(tools.ImageList.Count(), 1);
    // A single undo takes back the whole paste, text and both images together.
    QTest::keyClick(memo, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(memo->MarkupText(), "看[face:02.gif][img:" + md5 + "]");

    // Text typed beside a picture is text in the box's own font.
    memo->moveCursor(QTextCursor::End);
    QTest::keyClicks(memo, "x");
    QCOMPARE(memo->MarkupText(), "看[face:02.gif][img:" + md5 + "]x");
    // At the end of the document charFormat is that of the character before the cursor, the typed
    // "x". It must not inherit the picture's image format or a font of its own.
    QTextCursor last(memo->document());
    last.movePosition(QTextCursor::End);
    QVERIFY(!last.charFormat().isImageFormat());
    QVERIFY(!last.charFormat().hasProperty(QTextFormat::FontFamilies));

    // The room's 500 characters count an emoticon as its markup.
    memo->setPlainText(QString(487, u'a'));
    memo->moveCursor(QTextCursor::End);
    memo->InsertFace("01.Gif");
    QCOMPARE(memo->MarkupText(), QString(487, u'a') + "[face:01.gif]");
    QTest::keyClicks(memo, "b");
    QCOMPARE(memo->MarkupText().size(), 500);
    // With 488 the emoticon would make 501. It is left out whole, since part of a markup would be
    // mere text.
    memo->setPlainText(QString(488, u'a'));
    memo->moveCursor(QTextCursor::End);
    memo->InsertFace("01.Gif");
    QCOMPARE(memo->MarkupText(), QString(488, u'a'));

    // A pasted picture that cannot be saved is said so and does not join the message.
    auto* broken = new QMimeData;
    broken->setImageData(QImage());
    QApplication::clipboard()->setMimeData(broken);
    FBoxes.clear();
    QTest::keyClick(memo, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(FBoxes, QStringList{"无法保存粘贴的图片！"});
    QCOMPARE(memo->MarkupText(), QString(488, u'a'));
    // The earlier picture is still listed although setPlainText removed it from the box: replacing
    // the text does not clear the list.
    QCOMPARE(tools.ImageList.Count(), 1);
    FBoxes.clear();
    TfrmChat::Features().ClearImageList(room);
}

void TestRoomsFace::pasteFromElsewhereGivesPlainText_data() {
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("text");
    // Whether the clipboard also carries image data; the markup column is the expected beginning
    // of the box's markup.
    QTest::addColumn<bool>("picture");
    QTest::addColumn<QString>("markup");
    const QString page = "<b>粗</b><img src=\"http://elsewhere/x.png\"><i>体</i>";
    QTest::newRow("page, html only") << page << "" << false << "粗体";
    // The space is in the plain text but not in the page, so the row shows which of the two was
    // used.
    QTest::newRow("page with its text") << page << "粗 体" << false << "粗 体";
    // Text wins over image data: the caption is pasted and the picture is not.
    QTest::newRow("picture with a caption") << page << "说明" << true << "说明";
    // Neither the plain text nor the page yields any text, so the image data is used. Its digest
    // is not known here, hence the bare prefix.
    QTest::newRow("picture of a page, no text") << "<img src=\"http://elsewhere/x.png\">"
                                                << "" << true << "[img:";
}

void TestRoomsFace::pasteFromElsewhereGivesPlainText() {
    QFETCH(QString, html);
    QFETCH(QString, text);
    QFETCH(bool, picture);
    QFETCH(QString, markup);
    TComposeBox box;
    QList<TImageItem> pasted;
    // The box reports a pasted picture and leaves the insertion to this handler; without the
    // InsertPicture call the box would stay empty.
    box.OnPastePicture = [&](const TImageItem& ImageItem) {
        pasted << ImageItem;
        box.InsertPicture(ImageItem);
    };
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    auto* mime = new QMimeData;
    mime->setHtml(html);
    // Set only for rows that have a text, so that the others offer no plain text format at all.
    if (!text.isEmpty())
        mime->setText(text);
    if (picture) {
        QImage image(12, 12, QImage::Format_RGB32);
        image.fill(Qt::yellow);
        mime->setImageData(image);
    }
    QApplication::clipboard()->setMimeData(mime);
    box.setFocus();
    QTest::keyClick(&box, Qt::Key_V, Qt::ControlModifier);
    QVERIFY2(box.MarkupText().startsWith(markup), qPrintable(box.MarkupText()));
    // Also proves that the handler stays silent when image data is present but a caption was
    // pasted.
    QCOMPARE(pasted.size(), markup.startsWith("[img:") ? 1 : 0);
    QCOMPARE(Images(&box).size(), pasted.size());
    // The markup would not show leftover formatting, so the document's own HTML is searched for
    // bold, italic and the address of the page's image.
    const QString held = box.document()->toHtml();
    for (const char* foreign : {"font-weight:700", "font-style:italic", "elsewhere"})
        QVERIFY2(!held.contains(foreign), foreign);
}

VX_GUI_TEST_MAIN(TestRoomsFace)
#include "tst_rooms_face.moc"
