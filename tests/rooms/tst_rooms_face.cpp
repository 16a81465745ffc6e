// Emoticons and pictures on real widgets and panes: the installed emoticons render, the picker
// inserts codes, the picture tools fill the message box, and the capture layer's overlay.

#include "link/uKestAppClient.h"
#include "main/ufrmMain.h"
#include "main/ufrmTalk.h"
#include "platform/uCameraSubArea.h"
#include "platform/uMessageBox.h"
#include "platform/uWebPane.h"
#include "render/uClientFuns.h"
#include "render/uDataManage.h"
#include "render/uLocalImageUrl.h"
#include "rooms/ufrmChat.h"
#include "rooms/ufrmFace.h"
#include "rooms/ufrmRoomPictures.h"
#include "shell/uPathInfo.h"
#include "support/GuiTestMain.h"
#include "support/PaneScript.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>

namespace {

// Shows emoticons in live web panes, picks them into text editors, and passes pictures and
// captures through the room and talk windows. The initTestCase slot must run first, as it fills
// the temporary bin folder and registers the picture features the others use. Scripts run in a
// pane count the pictures that really loaded. Functions set by the tests replace the file dialog
// and capture library, and the message box hook collects texts in FBoxes. WaitLoaded belongs
// directly after a navigation, because its spy notices only signals sent after it was created.
bool WaitLoaded(TWebPane& Pane) {
    QSignalSpy loaded(&Pane, &TWebPane::PageLoaded);
    return loaded.wait(15000);
}

// Counts the pictures of the pane that are loaded at their 24-pixel size.
const QString LoadedFaces = QStringLiteral(
    "Array.from(document.images).filter(i => i.complete && i.naturalWidth == 24).length");

// A room window of its own, shown and usable.
struct TShownRoom {
    // Client and Store come before Room, which is built with both. Members are destroyed in
    // reverse order, so the window goes first.
    TKestAppClient Client;
    TDataManage Store;
    TfrmChat Room{Client, Store};
    TShownRoom() {
        // The window is a member of this struct, so Qt must not delete it when it is closed.
        Room.setAttribute(Qt::WA_DeleteOnClose, false);
        Room.EnableAllControl(true);
        Room.show();
    }
};

// Finds a window that the code under test opened by itself. Hidden windows of the same name are
// passed over, and null is returned if none is visible, so callers check the result first.
QWidget* TopLevel(const QString& Name) {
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

private:
    QStringList FBoxes;
    QTemporaryDir FDir;
};

void TestRoomsFace::initTestCase() {
    // A bin folder of its own with the installed emoticons of the build.
    SetPathInfoBinPath(FDir.path());
    // The environment variable VX_BIN_DIR has to name the build's bin folder.
    const QDir installed(qEnvironmentVariable("VX_BIN_DIR") + "/images/face");
    for (const QString& name : installed.entryList(QDir::Files))
        QVERIFY(QFile::copy(installed.filePath(name), PathInfo().FacePath() + name));
    // The loop above also passes when the folder is empty, so the page file is checked by itself.
    QVERIFY(QFileInfo::exists(PathInfo().FaceHtmlFile()));
    RegisterRoomPictureFeatures();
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
    // Pictures may finish after the page has reported itself loaded, so the count is polled until
    // all 120 are there at 24 pixels wide.
    QTRY_COMPARE_WITH_TIMEOUT(EvaluateInPane(page, LoadedFaces).toInt(), 120, 10000);
    QCOMPARE(EvaluateInPane(page, "document.links.length").toInt(), 120);

    // The markups a message carries, in any case, expand to installed pictures.
    TWebPane pane;
    pane.show();
    QString markups;
    // The names are padded to two digits, giving 01.Gif for 1 and 120.Gif for 120. Odd numbers
    // keep the code as FaceCode returns it and even ones are put in upper case, so each spelling
    // covers 60 pictures.
    for (int n = 1; n <= 120; ++n) {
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
    // With the caret between a and b, the result tells insertion at the caret apart from
    // appending.
    QTextCursor caret = memo->textCursor();
    caret.setPosition(1);
    memo->setTextCursor(caret);

    // The picker is deleted once a choice is made. The guarded pointer then turns null, which is
    // how the test sees it close.
    QPointer<TfrmFace> face = TfrmFace::ShowFor(button, memo);
    const QPoint at = button->mapToGlobal(QPoint(0, 0));
    // QRect's bottom is one less than the real lower edge, hence the added 1. For a button at
    // (400, 500) the picker's lower left corner is at (350, 420), and with a height of 245 its top
    // is at 175.
    QCOMPARE(face->geometry().bottomLeft() + QPoint(0, 1), QPoint(at.x() - 50, at.y() - 80));
    QCOMPARE(face->size(), QSize(465, 245));
    QVERIFY(WaitLoaded(*face->WebFace));
    QTRY_COMPARE_WITH_TIMEOUT(EvaluateInPane(*face->WebFace, LoadedFaces).toInt(), 120, 10000);
    // A real click on the first emoticon's cell.
    QTest::qWait(200);
    // The web pane passes its input to a focus proxy, so the click is sent to that widget instead
    // of the pane itself.
    QWidget* surface = face->WebFace->focusProxy();
    QVERIFY(surface);
    QTest::mouseClick(surface, Qt::LeftButton, {}, QPoint(16, 16));
    QTRY_VERIFY_WITH_TIMEOUT(face.isNull(), 10000);
    QCOMPARE(memo->toPlainText(), "a[face:01.gif]b");

    // A later emoticon through its link.
    face = TfrmFace::ShowFor(button, memo);
    QVERIFY(WaitLoaded(*face->WebFace));
    // The link says 120.Gif but the code put into the text is lower case. It lands behind the
    // first code because the caret moved along with that insertion.
    EvaluateInPane(*face->WebFace, "document.querySelector('a[href=\"120.Gif\"]').click(); 1");
    QTRY_VERIFY_WITH_TIMEOUT(face.isNull(), 10000);
    QCOMPARE(memo->toPlainText(), "a[face:01.gif][face:120.gif]b");
}

void TestRoomsFace::pickerIgnoresItsOwnPage() {
    QTextEdit memo;
    QPointer<TfrmFace> face = TfrmFace::ShowFor(nullptr, &memo);
    QVERIFY(WaitLoaded(*face->WebFace));
    // The picker takes a link click as a choice, so loading its own page must be told apart:
    // nothing is inserted and the window stays open.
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
    QPlainTextEdit* memo = room.MmoMesContent;
    memo->setPlainText("abcd");
    QTextCursor caret = memo->textCursor();
    caret.setPosition(1);
    // Anchor 1 and position 3 select bc, so the picture code has to replace it and leave a in
    // front and d behind.
    caret.setPosition(3, QTextCursor::KeepAnchor); // "bc" selected
    memo->setTextCursor(caret);
    const QString file = FDir.filePath("shot.png");
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // These bytes are no real picture; adding a file depends on its bytes and name, not on
    // decoding it.
    f.write("picture bytes");
    f.close();
    const QString md5 = QString::fromLatin1(
        QCryptographicHash::hash("picture bytes", QCryptographicHash::Md5).toHex());

    TRoomPictures& tools = TRoomPictures::Of(room);
    // One room always gets the same tools object, so the chooser set here is the one its buttons
    // use.
    QCOMPARE(&TRoomPictures::Of(room), &tools);
    QString chosen = file;
    // The chooser refers to the variable, so changing it later sets what the next click picks.
    tools.ChoosePictureFile = [&](QWidget*) { return chosen; };
    QTest::mouseClick(room.BtnOPenImg, Qt::LeftButton);
    QCOMPARE(memo->toPlainText(), "a[img:" + md5 + "]d");
    QCOMPARE(tools.ImageList.Count(), 1);
    // The name sent is the digest of the content plus the file's extension; the name shot does not
    // appear.
    QCOMPARE(TfrmChat::Features().BuildImageData(room),
             "{\"imagelist\":[{\"filename\":\"" + md5 + ".png\"}]}");
    chosen.clear(); // a cancelled dialog
    QTest::mouseClick(room.BtnOPenImg, Qt::LeftButton);
    chosen = FDir.filePath("missing.png");
    // Emptied after the cancelled choice, so the comparison below sees only the box for the
    // unreadable file.
    FBoxes.clear();
    QTest::mouseClick(room.BtnOPenImg, Qt::LeftButton);
    QCOMPARE(FBoxes, QStringList{"无法读取图片文件：" + chosen});
    // Still one picture: neither the cancelled nor the unreadable choice added an entry, and the
    // text is unchanged too.
    QCOMPARE(tools.ImageList.Count(), 1);
    QCOMPARE(memo->toPlainText(), "a[img:" + md5 + "]d");
    TfrmChat::Features().ClearImageList(room);
    QCOMPARE(tools.ImageList.Count(), 0);

    // The emoticon button opens the picker on the message box, the "↓" its capture options.
    QTest::mouseClick(room.BtnMesFace, Qt::LeftButton);
    // The cast gives null both for a missing window and for one of another type, so a single check
    // covers both.
    QPointer<TfrmFace> face = qobject_cast<TfrmFace*>(TopLevel("frmFace"));
    QVERIFY(face);
    QCOMPARE(face->MemoInput.data(), memo);
    face->close();
    QTRY_VERIFY(face.isNull());
    QTest::mouseClick(room.BtnCutScreenMenu, Qt::LeftButton);
    QTRY_VERIFY(tools.PpMenuCutScreen->isVisible());
    QCOMPARE(tools.PpMenuCutScreen->actions().size(), 2);
    QVERIFY(tools.mnNoHide->isChecked());
    tools.PpMenuCutScreen->hide();
}

void TestRoomsFace::hiddenCaptureRestoresTheWindow_data() {
    QTest::addColumn<bool>("hide");
    QTest::addColumn<int>("result");
    // Result 1 stands for a picked area and 0 for a cancel, the two values CameraSubArea returns
    // in the overlay test.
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
    // The first function runs in place of the screen selection and notes the window's state at
    // that moment; the second supplies the picture bytes.
    tools.CaptureLibrary = {[&] {
                                minimisedDuringCapture = room.isMinimized();
                                return result;
                            },
                            [] { return QByteArray("\xff\xd8 jpeg"); }};
    (hide ? tools.mnHide : tools.mnNoHide)->trigger();
    QVERIFY((hide ? tools.mnHide : tools.mnNoHide)->isChecked());
    QCOMPARE(minimisedDuringCapture, hide);
    // Holds for the cancelled row too: the window must come back whether or not a picture was
    // taken.
    QVERIFY(!room.isMinimized());
    QCOMPARE(tools.ImageList.Count(), result == 1 ? 1 : 0);
    QCOMPARE(room.MmoMesContent->toPlainText().startsWith("[img:"), result == 1);
    if (result == 1) {
        // The capture button takes the ticked option.
        QTest::mouseClick(room.BtnCutScreen, Qt::LeftButton);
        // Both captures have the same bytes and still count as two entries.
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
        // Only press and release decide the area: 70 - 10 gives 60 wide and 60 - 20 gives 40 high.
        // The move in between has no effect on it.
        QTest::mouseRelease(overlay, Qt::LeftButton, {}, QPoint(70, 60));
    });
    QCOMPARE(CameraSubArea(), 1);
    QCOMPARE(QApplication::clipboard()->image().size(), QSize(60, 40));
    QVERIFY(QImage::fromData(ClipboardImageAsJpeg(), "JPG").size() == QSize(60, 40));

    QApplication::clipboard()->setText("kept");
    QTimer::singleShot(300, [] {
        QWidget* overlay = TopLevel("CameraSubArea");
        QVERIFY(overlay);
        QTest::keyClick(overlay, Qt::Key_Escape);
    });
    QCOMPARE(CameraSubArea(), 0);
    QCOMPARE(QApplication::clipboard()->text(), "kept");
    // The clipboard holds only text now, which must give empty bytes rather than an invalid JPEG.
    QVERIFY(ClipboardImageAsJpeg().isEmpty());
}

void TestRoomsFace::talkWindowUsesThePictureTools() {
    TfrmMain main;
    main.Terminate = [] {};
    auto* talk = new TfrmTalk(main);
    talk->show();
    QVERIFY(QTest::qWaitForWindowExposed(talk));

    QVERIFY(talk->BtnFace->isEnabled());
    QTest::mouseClick(talk->BtnFace, Qt::LeftButton);
    QPointer<TfrmFace> face = qobject_cast<TfrmFace*>(TopLevel("frmFace"));
    QVERIFY(face);
    // The picker is bound to the talk window's own editor, so a choice goes there and not to a
    // room.
    QCOMPARE(face->MemoInput.data(), talk->MmoMes);
    face->close();
    QTRY_VERIFY(face.isNull());

    bool minimised = false;
    // Replaced before the menu entry is triggered, as that starts the capture immediately.
    talk->CaptureLibrary = {[&] {
                                minimised = talk->isMinimized();
                                return 1;
                            },
                            [] { return QByteArray("\xff\xd8 captured"); }};
    talk->BtnCapture->menu()->actions().last()->trigger(); // "隐藏当前窗口"
    QVERIFY(minimised);
    QVERIFY(!talk->isMinimized());
    QCOMPARE(talk->ImageList().size(), 1);
    QCOMPARE(talk->MmoMes->toPlainText(), "[img:" + talk->ImageList().first().Md5 + "]");
    talk->close();
}

VX_GUI_TEST_MAIN(TestRoomsFace)
#include "tst_rooms_face.moc"
