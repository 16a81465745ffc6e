#include "shell/uGbk.h"

#include <QStringEncoder>
#include <QTest>

// The encoder copies ASCII itself and converts only the other runs: its bytes must be the ones
// a converter gives for the whole text at once.
class TShellGbkTest : public QObject {
    Q_OBJECT
private slots:
    void encodeMatchesWholeConversion_data();
    void encodeMatchesWholeConversion();
};

void TShellGbkTest::encodeMatchesWholeConversion_data() {
    QTest::addColumn<QString>("text");
    const QString chinese = QStringLiteral("今日行情分析：铜价震荡上行");
    QTest::newRow("empty") << QString();
    QTest::newRow("ascii") << QStringLiteral("{\"protocol\":10006,\"data\":\"x\\/y\"}\r\n\t");
    QTest::newRow("chinese only") << chinese;
    QTest::newRow("mixed") << QStringLiteral("{\"content\":\"") + chinese +
                                  QStringLiteral("\",\"font\":\"宋体\",\"size\":12}");
    QTest::newRow("starts and ends non-ascii") << QStringLiteral("宋a体");
    QTest::newRow("latin-1 and euro") << QStringLiteral("\u00e9\u00a0\u20ac\u0080x");
    QTest::newRow("unmappable") << QStringLiteral("a\u0e01b\U0001F600c");
    const QChar high(0xD83D), low(0xDE00);
    QTest::newRow("lone high surrogate before ascii") << QStringLiteral("a") + high + u'b';
    QTest::newRow("lone high surrogate before chinese") << QStringLiteral("a") + high + u'宋';
    QTest::newRow("lone high surrogate at end") << QStringLiteral("宋") + high;
    QTest::newRow("lone low surrogate") << QStringLiteral("a") + low + u'b';
    QTest::newRow("zero") << QStringLiteral("a") + QChar(0) + QStringLiteral("b宋");
    QTest::newRow("long") << (QStringLiteral("seq#1 2 3 ") + chinese).repeated(300);
}

void TShellGbkTest::encodeMatchesWholeConversion() {
    QFETCH(QString, text);
    // A text on its own ends as in a longer one: a lone high surrogate at its end is replaced too.
    QStringEncoder whole("GBK");
    const QByteArray expected = QByteArray(whole.encode(text + u' ')).chopped(1);
    QCOMPARE(gbk::Encode(text), expected);
    // Nothing of one text carries over into the next.
    QCOMPARE(gbk::Encode(text), expected);
}

QTEST_GUILESS_MAIN(TShellGbkTest)
#include "tst_shell_gbk.moc"
