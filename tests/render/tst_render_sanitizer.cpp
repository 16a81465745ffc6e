#include "render/uClientFuns.h"
#include "render/uHtmlSanitizer.h"
#include "shell/uPathInfo.h"

#include <QtTest>

class TestRenderSanitizer : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY(FBin.isValid());
        SetPathInfoBinPath(FBin.path());
    }

    // What message clients produce passes unchanged.
    void senderMarkupIsKept_data() {
        QTest::addColumn<QString>("html");
        QTest::newRow("escaped text") << EncodeMesText(QStringLiteral("a<b & \"c\"\r\nd"), false);
        QTest::newRow("link") << EncodeMesText(QStringLiteral("看 http://x.cn/a?b=1&c=2 好"), true);
        QTest::newRow("markups") << QStringLiteral(
            "[face:01.gif][img:0123456789abcdef0123456789abcdef]");
        QTest::newRow("styled") << QStringLiteral(
            "<div style=\"color:#FF0000;font-size:9pt\"><span id=\"s\">x</span>"
            "<font color=\"#0000ff\" size=\"3\" face=\"宋体\">y</font><b>b</b>"
            "<i>i</i><u>u</u><p>p</p></div>");
        QTest::newRow("picture") << QStringLiteral(
            "<a href=\"https://h/p.jpg\" target=\"_blank\"><img "
            "src=\"http://h/p.jpg\" width=\"10\" height=\"20\" border=\"0\"></a>");
    }
    void senderMarkupIsKept() {
        QFETCH(QString, html);
        QCOMPARE(SanitizeHtml(html), html);
    }

    void hostileInput_data() {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("expected");
        QTest::newRow("script") << "a<script>alert(1)</script>b"
                                << "ab";
        QTest::newRow("script in capitals") << "<SCRIPT SRC=http://e/x.js></SCRIPT>ok"
                                            << "ok";
        QTest::newRow("event handler") << "<img src=\"http://h/a.gif\" onerror=\"alert(1)\">"
                                       << "<img src=\"http://h/a.gif\">";
        QTest::newRow("handler on kept element") << "<div onmouseover=x() id=d>t</div>"
                                                 << "<div id=\"d\">t</div>";
        QTest::newRow("javascript link") << "<a href=\"javascript:alert(1)\">x</a>"
                                         << "<a>x</a>";
        QTest::newRow("obfuscated javascript link")
            << "<a href=\" java&#x09;script&colon;alert(1)\">x</a>"
            << "<a>x</a>";
        QTest::newRow("file link") << "<a href=\"file:///etc/passwd\">x</a>"
                                   << "<a>x</a>";
        QTest::newRow("relative link") << "<a href=\"../../bin/x.exe\">x</a>"
                                       << "<a>x</a>";
        QTest::newRow("file picture") << "<img src=\"file:///c:/a.gif\">"
                                      << "<img>";
        QTest::newRow("data picture") << "<img src=\"data:image/png;base64,AAAA\">"
                                      << "<img>";
        QTest::newRow("local scheme picture") << "<img src=\"vximg:/face/01.Gif\">"
                                              << "<img>";
        QTest::newRow("iframe") << "<iframe src=\"http://e\">in</iframe>x"
                                << "x";
        QTest::newRow("frameset document") << "<frameset><frame src=\"http://e\"></frameset>x"
                                           << "";
        QTest::newRow("form")
            << "<form action=\"http://e\"><input name=p><button>go</button></form>x"
            << "x";
        QTest::newRow("object") << "<object data=\"x.swf\"><embed src=\"x.swf\"></object>x"
                                << "x";
        QTest::newRow("style element") << "<style>body{display:none}</style>x"
                                       << "x";
        QTest::newRow("meta refresh") << "<meta http-equiv=refresh content=\"0;url=http://e\">x"
                                      << "x";
        QTest::newRow("base") << "<base href=\"http://e/\">x"
                              << "x";
        QTest::newRow("svg") << "<svg><script>alert(1)</script></svg>x"
                             << "x";
        QTest::newRow("style url") << "<div style=\"background:url(http://e/track)\">x</div>"
                                   << "<div>x</div>";
        QTest::newRow("style expression") << "<div style=\"width:expression(alert(1))\">x</div>"
                                          << "<div>x</div>";
        QTest::newRow("style escape") << "<div style=\"background:\\75rl(x)\">x</div>"
                                      << "<div>x</div>";
        QTest::newRow("unknown element gives way to its text") << "<marquee>m</marquee>"
                                                               << "m";
        QTest::newRow("table unwrapped") << "<table><tr><td>c</td></tr></table>"
                                         << "c";
        QTest::newRow("unclosed tags closed") << "<div><b>x"
                                              << "<div><b>x</b></div>";
        QTest::newRow("stray end tags") << "</div></b>x</font>"
                                        << "x";
        QTest::newRow("comment") << "a<!-- <script>x</script> -->b"
                                 << "ab";
        QTest::newRow("attribute quote") << "<span id='a\"b'>x</span>"
                                         << "<span id=\"a&quot;b\">x</span>";
        QTest::newRow("html document") << "<html><head><title>t</title></head><body>b</body></html>"
                                       << "b";
        QTest::newRow("nul dropped") << QString::fromUtf8("a\0b", 3) << "ab";
    }
    void hostileInput() {
        QFETCH(QString, html);
        QFETCH(QString, expected);
        QCOMPARE(SanitizeHtml(html), expected);
    }

    // Text shaped almost like the encoder's output still goes through the parser.
    void nearMissesOfEncodedText_data() {
        const QString open = QStringLiteral(" target=\"_blank\"><font color=\"#0000ff\">");
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("expected");
        QTest::newRow("javascript link")
            << "<a href=\"javascript:x()\"" + open + "x</font></a>"
            << "<a target=\"_blank\"><font color=\"#0000ff\">x</font></a>";
        QTest::newRow("extra attribute")
            << "<a href=\"http://x\" onclick=\"y\"" + open + "x</font></a>"
            << "<a href=\"http://x\"" + open + "x</font></a>";
        QTest::newRow("unclosed link") << "<a href=\"http://x\"" + open + "x"
                                       << "<a href=\"http://x\"" + open + "x</font></a>";
        QTest::newRow("close without link") << "x</font></a><br>"
                                            << "x<br>";
        QTest::newRow("script after a line break") << "a<br><script>alert(1)</script>"
                                                   << "a<br>";
        QTest::newRow("capital tag") << "a<BR>b"
                                     << "a<br>b";
    }
    void nearMissesOfEncodedText() {
        QFETCH(QString, html);
        QFETCH(QString, expected);
        QCOMPARE(SanitizeHtml(html), expected);
    }

    void hugeAttributeIsDropped() {
        const QString longUrl = "http://h/" + QString(100000, u'a');
        QCOMPARE(SanitizeHtml("<a href=\"" + longUrl + "\" target=\"_blank\">x</a>"),
                 QStringLiteral("<a target=\"_blank\">x</a>"));
    }

    void deepNestingDoesNotBreak() {
        const int depth = 5000;
        QString html;
        for (int i = 0; i < depth; ++i)
            html += QStringLiteral("<div>");
        html += QStringLiteral("x");
        const QString safe = SanitizeHtml(html);
        QVERIFY(safe.contains(u'x'));
        QVERIFY(safe.count(QStringLiteral("<div>")) == safe.count(QStringLiteral("</div>")));
    }

    void tooManyTagsAreShownAsText_data() {
        QTest::addColumn<QString>("tag");
        QTest::addColumn<int>("count");
        QTest::newRow("many") << "<b>" << 300000;
        // Deep nesting costs the parser the square of its depth: kept away from it.
        QTest::newRow("nested just beyond the limit") << "<div>" << 5001;
    }
    void tooManyTagsAreShownAsText() {
        QFETCH(QString, tag);
        QFETCH(int, count);
        const QString safe = SanitizeHtml(tag.repeated(count) + QStringLiteral("x"));
        QVERIFY(!safe.contains(u'<'));
        QVERIFY(safe.startsWith(tag.toHtmlEscaped()));
    }

    void receivedContentIsSanitisedBeforeFacesExpand() {
        const QString html = RenderReceivedContent(
            QStringLiteral("<img src=\"vximg:/x\">[face:02.gif]<script>y</script>"));
        QCOMPARE(html, QStringLiteral("<img><img border=\"0\" src=\"") +
                           "vximg:/face/02.Gif\" width=\"24\" height=\"24\">");
    }

private:
    QTemporaryDir FBin;
};

QTEST_GUILESS_MAIN(TestRenderSanitizer)
#include "tst_render_sanitizer.moc"
