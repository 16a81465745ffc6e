// The pictures of a message without a display: the picture list sent with it, the swap of the
// waiting picture on receipt, and the capture flow into the capture folder.

#include "compose/uCameraScreen.h"
#include "compose/uImageList.h"
#include "link/TempBinDir.h"
#include "link/uTransferNames.h"
#include "render/uClientFuns.h"
#include "render/uHtmlPane.h"
#include "shell/uPathInfo.h"

#include <QCryptographicHash>
#include <QDir>
#include <QRegularExpression>
#include <QtTest>

namespace {

// Stands in for the browser pane. ShowLoadedImage is the one override that records, as "Id Src" in
// Loaded; the rest do nothing, so a test sees exactly which picture swaps reached the pane.
class TSwapPane : public THtmlPane {
public:
    QStringList Loaded;
    void Navigate(const QString&) override {}
    void AppendHtml(const QString&) override {}
    void SetBodyScroll(const QString&) override {}
    void SetBodyBorder(const QString&) override {}
    void SetBodyMargin(const QString&) override {}
    void SetBodyInnerHtml(const QString&) override {}
    void SetBackgroundColor(const QString&) override {}
    void SetElementSrc(const QString&, const QString&) override {}
    void ScrollToBottom() override {}
    void ShowLoadedImage(const QString& Id, const QString& Src) override {
        Loaded << Id + " " + Src;
    }
    QString HintText() const override { return QString(); }
};

// The file is closed before the digest is taken, so the buffered bytes are on disk by the time
// FileMd5 opens the path.
TImageItem Picture(const QString& Path, const QByteArray& Bytes) {
    QFile f(Path);
    if (f.open(QIODevice::WriteOnly))
        f.write(Bytes);
    f.close();
    return TImageItem{FileMd5(Path), Path};
}

} // namespace

class TestRoomsFacePictures : public QObject {
    Q_OBJECT

private slots:
    void imageDataListsPicturesStillInTheText();
    void loadCustomImage_data();
    void loadCustomImage();
    void capture_data();
    void capture();

private:
    // A member, so it is constructed before the first test slot runs and lives until the last one
    // has finished.
    TTempBinDir FBin;
};

void TestRoomsFacePictures::imageDataListsPicturesStillInTheText() {
    QTemporaryDir dir;
    const TImageItem kept = Picture(dir.filePath("kept.png"), "kept");
    const TImageItem deleted = Picture(dir.filePath("deleted.JPG"), "deleted");
    const TImageItem gone = Picture(dir.filePath("gone.gif"), "gone");
    const TImageItem noExt = Picture(dir.filePath("noext"), "noext");
    // Removed after its digest was taken: the item still looks complete and its code still stands
    // in the text, but there is no file to send.
    QFile::remove(gone.ImgFile);

    TImageList list;
    // Without items the result is still a valid JSON object with an empty array, and the upload
    // callback may be left out.
    QCOMPARE(list.BuildImageData("text", {}), QStringLiteral("{\"imagelist\":[]}"));
    // The same file twice: two codes, two entries, two uploads under one name.
    for (const TImageItem& item : {kept, deleted, kept, gone, noExt})
        list.Add(item);
    // The digest of "deleted" is present too, but under a handwritten upper-case tag instead of
    // the one from ImgCode, and that must not count as a reference.
    const QString memo = "a" + ImgCode(kept.Md5) + " b " + ImgCode(kept.Md5) + ImgCode(gone.Md5) +
                         "[IMG:" + deleted.Md5 + "]" + ImgCode(noExt.Md5);
    QStringList uploads;
    const QString data = list.BuildImageData(memo, [&](const QString& Save, const QString& File) {
        uploads << Save + " " + QFileInfo(File).fileName();
    });
    const QString keptName = kept.Md5 + ".png";
    // Five items were added and three remain: kept twice, then noext under its bare digest, in the
    // order of adding. "gone" drops out for its missing file, "deleted" for its missing code.
    QCOMPARE(data, "{\"imagelist\":[{\"filename\":\"" + keptName + "\"},{\"filename\":\"" +
                       keptName + "\"},{\"filename\":\"" + noExt.Md5 + "\"}]}");
    QCOMPARE(uploads,
             (QStringList{keptName + " kept.png", keptName + " kept.png", noExt.Md5 + " noext"}));
    // The saved name keeps the extension as the file has it, so .JPG is not lowered.
    QCOMPARE(SavedPictureName(deleted), deleted.Md5 + ".JPG");
    list.ClearImageList();
    QCOMPARE(list.Count(), 0);
}

void TestRoomsFacePictures::loadCustomImage_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("loaded");
    const QString md5 = QStringLiteral("0123456789abcdef0123456789abcdef");
    QTest::newRow("digest and extension") << md5 + ".jpg" << true;
    QTest::newRow("no extension") << md5 << false;
    QTest::newRow("upper-case digest") << md5.toUpper() + ".jpg" << false;
    QTest::newRow("path in the name") << "../" + md5 + ".jpg" << false;
    // A quote in the name would end the src attribute and let the rest become an attribute of its
    // own, so the whole name is refused.
    QTest::newRow("markup in the name") << md5 + ".jpg\" onload=\"x" << false;
    QTest::newRow("short digest") << md5.left(31) + ".jpg" << false;
}

void TestRoomsFacePictures::loadCustomImage() {
    QFETCH(QString, name);
    QFETCH(bool, loaded);
    TSwapPane pub, alone;
    // The null entry between the two panes must be passed over: the pane after it still gets its
    // swap.
    QCOMPARE(LoadCustomImage({&pub, nullptr, &alone}, "http://web/images/", name), loaded);
    // The element id is the name up to the first dot, that is the digest, while the source is the
    // web root followed by the full name. A refused name leaves both panes untouched.
    const QStringList expected =
        loaded ? QStringList{name.section('.', 0, 0) + " http://web/images/" + name}
               : QStringList();
    QCOMPARE(pub.Loaded, expected);
    QCOMPARE(alone.Loaded, expected);
}

void TestRoomsFacePictures::capture_data() {
    QTest::addColumn<int>("result");
    QTest::addColumn<QByteArray>("clipboard");
    QTest::addColumn<bool>("saved");
    // The \xd8 escape ends at the j, which is no hex digit, so the sample is six bytes long.
    // Saving needs both result 1 and a non-empty clipboard; each later row breaks one of the two.
    QTest::newRow("area picked") << 1 << QByteArray("\xff\xd8jpeg") << true;
    QTest::newRow("cancelled") << 0 << QByteArray("\xff\xd8jpeg") << false;
    QTest::newRow("other result") << 2 << QByteArray("\xff\xd8jpeg") << false;
    QTest::newRow("no picture on the clipboard") << 1 << QByteArray() << false;
}

void TestRoomsFacePictures::capture() {
    QFETCH(int, result);
    QFETCH(QByteArray, clipboard);
    QFETCH(bool, saved);
    // Files left by the previous row would be counted below, so each row starts with an empty
    // folder.
    ClearDirectory(PathInfo().CutScreenPath());
    int calls = 0;
    std::optional<TImageItem> got;
    bool hideFlag = false;
    // The callback has to run before the call returns, as calls is checked right after it. The
    // leading true must come back as HideMain.
    CaptureScreenArea(
        true,
        [&](const std::optional<TImageItem>& Item, bool HideMain) {
            ++calls;
            got = Item;
            hideFlag = HideMain;
        },
        TCaptureLibrary{[&] { return result; }, [&] { return clipboard; }});
    // Called back in every case, so a minimised window is restored after a cancel too.
    QCOMPARE(calls, 1);
    QVERIFY(hideFlag);
    const QStringList files = QDir(PathInfo().CutScreenPath()).entryList(QDir::Files);
    QCOMPARE(got.has_value(), saved);
    QCOMPARE(files.size(), saved ? 1 : 0);
    // Nothing was written in these rows, and first() on an empty list is not allowed.
    if (!saved)
        return;
    QVERIFY(QRegularExpression("^\\{[0-9A-F-]{36}\\}\\.jpg$").match(files.first()).hasMatch());
    QCOMPARE(QFileInfo(got->ImgFile).fileName(), files.first());
    // toHex gives lower-case digits, so this fixes the case of the item's digest as well as its
    // value.
    QCOMPARE(got->Md5, QString::fromLatin1(
                           QCryptographicHash::hash(clipboard, QCryptographicHash::Md5).toHex()));
}

QTEST_GUILESS_MAIN(TestRoomsFacePictures)
#include "tst_rooms_face_pictures.moc"
