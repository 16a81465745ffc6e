// The sliding notice popup on its real window: where it starts and stops, how long each kind
// stays, the close picture, several at once.

#include "platform/uWebPane.h"
#include "rooms/ufrmHintNotice.h"
#include "support/GuiTestMain.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTimer>
#include <QtTest>

// The first test checks the position and timing functions on fixed numbers, the others check real
// popups against FWorkArea. All run with the shortened timing set in initTestCase.
class TstFormsHint : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void slideSteps_data();
    void slideSteps();
    void slidesUpStaysAndCloses_data();
    void slidesUpStaysAndCloses();
    void closePictureAndStacking();

private:
    QRect FWorkArea;
};

void TstFormsHint::initTestCase() {
    FWorkArea = QGuiApplication::primaryScreen()->availableGeometry();
    // HintTiming() gives access to the shared settings, so this holds for every popup shown later.
    // The 600 and 150 are the stays in milliseconds expected by the table of
    // slidesUpStaysAndCloses.
    HintTiming() = THintTiming{1, 40, 600, 150};
}

void TstFormsHint::slideSteps_data() {
    QTest::addColumn<int>("top");
    QTest::addColumn<int>("next");
    // The stop line is 858 and the step 5: 1000 becomes 995, 863 lands exactly on 858, and 860
    // would reach 855 but is held at 858.
    QTest::newRow("a step") << 1000 << 995;
    QTest::newRow("the last short step stops on the line") << 863 << 858;
    QTest::newRow("never above the line") << 860 << 858;
    QTest::newRow("on the line") << 858 << 858;
}

void TstFormsHint::slideSteps() {
    QFETCH(int, top);
    QFETCH(int, next);
    const QRect area(0, 0, 1280, 1024);
    const QSize size(TfrmHintNotice::FormWidth, TfrmHintNotice::FormHeight);
    // The popup starts just below the area, at x = 1280 - 239 - 2 = 1039 and y = 1024, and stops
    // at 1024 - 166 = 858.
    QCOMPARE(HintStartPos(area, size), QPoint(1280 - 239 - 2, 1024));
    QCOMPARE(HintStopTop(area, size), 858);
    QCOMPARE(HintNextTop(top, 858, 5), next);
    // A fresh THintTiming() carries the default stays, untouched by the shortened shared ones.
    QCOMPARE(HintCloseMs(QStringLiteral("上线提醒"), THintTiming()), 3000);
    QCOMPARE(HintCloseMs(QStringLiteral("下线提醒"), THintTiming()), 3000);
    QCOMPARE(HintCloseMs(QStringLiteral("温馨问候"), THintTiming()), 20000);
}

void TstFormsHint::slidesUpStaysAndCloses_data() {
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("stayMs");
    QTest::newRow("online") << QStringLiteral("上线提醒") << 150;
    QTest::newRow("offline") << QStringLiteral("下线提醒") << 150;
    QTest::newRow("notice") << QStringLiteral("系统公告") << 600;
}

void TstFormsHint::slidesUpStaysAndCloses() {
    QFETCH(QString, title);
    QFETCH(int, stayMs);
    // Another active window is needed for the later check that the popup does not take the
    // activation.
    QWidget other;
    other.show();
    other.activateWindow();
    // QPointer turns null when the popup is deleted, which is how the test sees that it removed
    // itself.
    QPointer<TfrmHintNotice> popup =
        ShowHintNotice(title, QStringLiteral("<b>内容</b><script>x()</script>"));
    QVERIFY(popup);
    QCOMPARE(frmHintNotice.data(), popup.data());
    QCOMPARE(popup->LbTitle->text(), title);
    QCOMPARE(popup->size(), QSize(239, 166));
    QCOMPARE(popup->WebContent->geometry(), QRect(2, 30, 231, 129));
    // QRect::right() is left + width - 1, hence 1 here where the width-based formula has 2: 1279 -
    // 239 - 1 is again 1039.
    QCOMPARE(popup->x(), FWorkArea.right() - 239 - 1);
    QVERIFY(popup->y() > FWorkArea.bottom() - 166);
    QVERIFY(popup->TmrShow->isActive());
    QVERIFY(!popup->TmrClose->isActive());
    // The closing timer starts when the sliding one stops, so the stay is counted from the resting
    // position.
    QTRY_VERIFY(!popup->TmrShow->isActive());
    QCOMPARE(popup->y(), FWorkArea.bottom() + 1 - 166);
    QVERIFY(popup->TmrClose->isActive());
    QCOMPARE(popup->TmrClose->interval(), stayMs);
    QVERIFY(popup->isVisible());
    QVERIFY(QApplication::activeWindow() != popup);
    QTRY_VERIFY_WITH_TIMEOUT(popup.isNull(), 5000);
    QVERIFY(frmHintNotice.isNull());
}

void TstFormsHint::closePictureAndStacking() {
    // Keeps both popups from closing by themselves during the test. The value is shared and is not
    // set back, so a test added after this one would inherit it.
    HintTiming().CloseMs = 60000;
    QPointer<TfrmHintNotice> first =
        ShowHintNotice(QStringLiteral("系统通知"), QStringLiteral("一"));
    QPointer<TfrmHintNotice> second =
        ShowHintNotice(QStringLiteral("系统通知"), QStringLiteral("二"));
    QTRY_VERIFY(!first->TmrShow->isActive() && !second->TmrShow->isActive());
    QVERIFY(first->isVisible() && second->isVisible());
    // Popups do not avoid one another: both rest on the same spot, the later one being the current
    // frmHintNotice.
    QCOMPARE(first->pos(), second->pos());
    QCOMPARE(frmHintNotice.data(), second.data());
    QCOMPARE(first->ImageClose->cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseClick(second->ImageClose, Qt::LeftButton);
    QTRY_VERIFY(second.isNull());
    // Closing the newest popup clears the pointer; it does not go back to the first, although that
    // one is still open.
    QVERIFY(frmHintNotice.isNull());
    QVERIFY(first && first->isVisible());
    QTest::mouseClick(first->ImageClose, Qt::RightButton); // only the left button closes
    // Gives a deletion posted by the click time to happen before the check.
    QTest::qWait(20);
    QVERIFY(first);
    first->close();
    QTRY_VERIFY(first.isNull());
}

VX_GUI_TEST_MAIN(TstFormsHint)
#include "tst_forms_hint.moc"
