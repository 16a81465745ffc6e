/*
 * Feeds HTML to the message renderer and compares the exact string that comes back, so a change in
 * attribute order, quoting or tag case also fails. Most tests call SanitizeHtml directly; a few go
 * through RenderReceivedMessage, RenderReceivedContent and BuildHistoryHtml to check how cleaning
 * is ordered against emoticon expansion, storing and showing. The picture tests depend on two web
 * roots that initTestCase installs with SetPictureSources and that SanitizeHtml consults without
 * taking them as an argument. That setting outlives a single test, so the one that replaces it has
 * to put it back.
 */
#include "render/uClientFuns.h"
#include "render/uHtmlSanitizer.h"
#include "render/uPictureSources.h"
#include "shell/uPathInfo.h"

#include <QtTest>

// Qt Test runs the private slots in order of declaration, initTestCase first. A slot ending in
// _data fills a table, and the slot of the same name without the suffix then runs once per row.
class TestRenderSanitizer : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // A failed check in initTestCase makes Qt Test skip the remaining tests, so nothing runs
        // with a bin path that does not exist.
        QVERIFY(FBin.isValid());
        SetPathInfoBinPath(FBin.path());
        // Needed before the first row with a picture: without these roots each src would be
        // removed, as noRemotePicturesBeforeLogin shows.
        SetPictureSources(TPictureSources({ImageRoot, FileRoot}));
    }

    // What message clients produce passes unchanged.
    void senderMarkupIsKept_data() {
        QTest::addColumn<QString>("html");
        // The encoder's real output is the input here, so a change to EncodeMesText that
        // SanitizeHtml would rewrite fails this row without the expected text being edited.
        QTest::newRow("escaped text") << EncodeMesText(QStringLiteral("a<b & \"c\"\r\nd"), false);
        QTest::newRow("link") << EncodeMesText(QStringLiteral("看 http://x.cn/a?b=1&c=2 好"), true);
        // Bracket codes are plain text to the sanitizer. They become pictures in a separate step,
        // so they have to come through untouched.
        QTest::newRow("markups") << QStringLiteral(
            "[face:01.gif][img:0123456789abcdef0123456789abcdef]");
        // Both sizes lie inside the readable range (9pt between 8pt and 36pt, font size 3 between
        // 1 and 7), so neither is rewritten.
        QTest::newRow("styled") << QStringLiteral(
            "<div style=\"color:#FF0000;font-size:9pt\"><span>x</span>"
            "<font color=\"#0000ff\" size=\"3\" face=\"宋体\">y</font><b>b</b>"
            "<i>i</i><u>u</u><p>p</p></div>");
        // The src lies under ImageRoot, and _blank is a target that may stay. Another root or
        // target would make this row change.
        QTest::newRow("picture") << QStringLiteral(
            "<a href=\"https://h/p.jpg\" target=\"_blank\"><img "
            "src=\"http://h/images/p.jpg\" width=\"10\" height=\"20\" border=\"0\"></a>");
        // A notice with a table of goods and prices keeps its layout.
        QTest::newRow("price table") << QStringLiteral(
            "<table border=\"1\" cellpadding=\"2\" cellspacing=\"0\" width=\"100%\">"
            "<caption>今日报价</caption><colgroup><col width=\"40%\"><col></colgroup>"
            "<thead><tr><th colspan=\"2\" align=\"center\" bgcolor=\"#EEEEEE\">品种</th></tr>"
            "</thead><tbody><tr><td rowspan=\"2\" valign=\"top\">铜</td><td>68000</td></tr>"
            "<tr><td>68100</td></tr></tbody><tfoot><tr><td>注</td><td>仅供参考</td></tr></tfoot>"
            "</table>");
        QTest::newRow("lists") << QStringLiteral(
            "<ul><li>a</li><li>b</li></ul><ol><li>c</li></ol><dl><dt>d</dt><dd>e</dd></dl>");
        QTest::newRow("headings") << QStringLiteral(
            "<h1>1</h1><h2>2</h2><h3>3</h3><h4>4</h4><h5>5</h5><h6>6</h6>");
        // The hr comes back without a slash or end tag, and the two blanks inside pre must not be
        // folded into one.
        QTest::newRow("text elements") << QStringLiteral(
            "<strong>s</strong><em>e</em><s>x</s><strike>y</strike><small>m</small>"
            "<big>g</big>H<sub>2</sub>O<sup>+</sup><code>c</code><hr><center>中</center>"
            "<blockquote>q</blockquote><pre>p  re</pre>");
    }
    void senderMarkupIsKept() {
        QFETCH(QString, html);
        // Input and expected value are the same string: markup in the form the serializer writes
        // has to be a fixed point.
        QCOMPARE(SanitizeHtml(html), html);
    }

    void hostileInput_data() {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("expected");
        // Script goes together with its content, so a and b end up side by side. Compare marquee
        // below, where the text stays.
        QTest::newRow("script") << "a<script>alert(1)</script>b"
                                << "ab";
        QTest::newRow("script in capitals") << "<SCRIPT SRC=http://e/x.js></SCRIPT>ok"
                                            << "ok";
        QTest::newRow("event handler") << "<img src=\"http://h/images/a.gif\" onerror=\"alert(1)\">"
                                       << "<img src=\"http://h/images/a.gif\">";
        QTest::newRow("handler on kept element") << "<div onmouseover=x() align=left>t</div>"
                                                 << "<div align=\"left\">t</div>";
        // A refused address costs the element its href and nothing else; the link text remains
        // readable.
        QTest::newRow("javascript link") << "<a href=\"javascript:alert(1)\">x</a>"
                                         << "<a>x</a>";
        // &#x09; is a tab and &colon; a colon. URL parsers ignore the tab and the leading blank,
        // so the address has to be judged as javascript:alert(1).
        QTest::newRow("obfuscated javascript link")
            << "<a href=\" java&#x09;script&colon;alert(1)\">x</a>"
            << "<a>x</a>";
        QTest::newRow("file link") << "<a href=\"file:///etc/passwd\">x</a>"
                                   << "<a>x</a>";
        // A relative address has no scheme to accept, so it is dropped like a refused one.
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
        // Unlike the iframe row, the trailing x is lost as well: HTML parsing ignores text that
        // follows a frameset.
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
        // The url() declaration was the only one, so the style attribute disappears altogether and
        // is not left behind empty.
        QTest::newRow("style url") << "<div style=\"background:url(http://e/track)\">x</div>"
                                   << "<div>x</div>";
        QTest::newRow("style expression") << "<div style=\"width:expression(alert(1))\">x</div>"
                                          << "<div>x</div>";
        // The doubled backslash is one in the string. CSS reads \75 as the letter u, so the value
        // spells url(x) although the word does not appear in it.
        QTest::newRow("style escape") << "<div style=\"background:\\75rl(x)\">x</div>"
                                      << "<div>x</div>";
        QTest::newRow("unknown element gives way to its text") << "<marquee>m</marquee>"
                                                               << "m";
        // The parser adds the tbody that HTML implies. The price table above spells its tbody out
        // and is therefore unchanged.
        QTest::newRow("table completed") << "<table><tr><td>c</td></tr></table>"
                                         << "<table><tbody><tr><td>c</td></tr></tbody></table>";
        // HTML parsing moves text standing directly inside a table to just before that table.
        QTest::newRow("text in a table moves before it")
            << "<table>x<tr><td>c</td></tr></table>"
            << "x<table><tbody><tr><td>c</td></tr></tbody></table>";
        QTest::newRow("unclosed tags closed") << "<div><b>x"
                                              << "<div><b>x</b></div>";
        // End tags with no matching open element are ignored, so no closing tag can reach the page
        // around the message.
        QTest::newRow("stray end tags") << "</div></b>x</font>"
                                        << "x";
        QTest::newRow("comment") << "a<!-- <script>x</script> -->b"
                                 << "ab";
        // The value arrives in single quotes and leaves in double quotes. Its own double quote
        // must become &quot; or it would end the attribute early.
        QTest::newRow("attribute quote") << "<font face='a\"b'>x</font>"
                                         << "<font face=\"a&quot;b\">x</font>";
        // The document wrappers vanish and the body's content stays; the title goes with its text,
        // so t does not leak into the message.
        QTest::newRow("html document") << "<html><head><title>t</title></head><body>b</body></html>"
                                       << "b";
        // The explicit length 3 carries the NUL into the string. Without it the conversion would
        // stop after the a.
        QTest::newRow("nul dropped") << QString::fromUtf8("a\0b", 3) << "ab";

        // A block over the whole pane could pass itself off as anything.
        QTest::newRow("fixed overlay")
            << "<div style=\"position:fixed;top:0;left:0;width:100%;height:100%;"
               "background:#fff\">假</div>"
            << "<div style=\"width:100%;height:100%;background:#fff\">假</div>";
        // Property names have to match regardless of case and of blanks before the colon.
        QTest::newRow("positioning only") << "<div style=\"POSITION : absolute\">x</div>"
                                          << "<div>x</div>";
        // The kept declaration is written without the semicolon that separated it from the removed
        // ones.
        QTest::newRow("moved by transform")
            << "<span style=\"color:red; transform:translate(0,-500px);z-index:9\">x</span>"
            << "<span style=\"color:red\">x</span>";
        // inset-block-start is one longhand of a family that moves a box just as top and left do,
        // so testing for the plain names is not enough.
        QTest::newRow("inset") << "<p style=\"inset-block-start:0;font-size:9pt\">x</p>"
                               << "<p style=\"font-size:9pt\">x</p>";
        QTest::newRow("target other than a new window")
            << "<a href=\"http://x\" target=\"_top\">x</a>"
            << "<a href=\"http://x\">x</a>";
        // The pane finds its pictures by id.
        QTest::newRow("id") << "<img id=\"0123\" src=\"http://h/images/a.gif\"><b id=\"b\">x</b>"
                            << "<img src=\"http://h/images/a.gif\"><b>x</b>";
        // This is the very address the client's own expansion writes for a face code. Coming from
        // a sender it is refused, which is why expansion must follow sanitizing.
        QTest::newRow("emoticon address refused in received text")
            << "<img src=\"vximg:/face/01.Gif\">"
            << "<img>";

        // Markup that parses differently inside foreign content, raw text or tables.
        QTest::newRow("svg script") << "<svg><script>alert(1)</script></svg>"
                                    << "";
        // Parsers differ on where the mglyph and the style land. It makes no difference here,
        // because math is dropped with everything below it.
        QTest::newRow("math mglyph style")
            << "<math><mtext><table><mglyph><style><img src=x onerror=alert(1)>"
            << "";
        // A p start tag closes the svg, so the p is an ordinary element and stays. The img is raw
        // text of the style and goes with it.
        QTest::newRow("svg broken out by p") << "<svg><p><style><img src=x onerror=alert(1)>"
                                             << "<p></p>";
        // With noscript parsed as ordinary markup, the title value swallows the inner end tag and
        // the img. Treated as raw text, noscript would end at that inner tag and the img would be
        // a live element.
        QTest::newRow("noscript title") << "<noscript><p title=\"</noscript><img src=x "
                                           "onerror=alert(1)>\"></noscript>x"
                                        << "<p>x</p>";
        QTest::newRow("form math mglyph")
            << "<form><math><mtext></form><form><mglyph><style></math><img src onerror=alert(1)>"
            << "";
        QTest::newRow("xmp") << "<xmp><img src=x onerror=alert(1)></xmp>x"
                             << "x";
        QTest::newRow("template") << "<template><img src=x onerror=alert(1)></template>x"
                                  << "x";
        QTest::newRow("title in body") << "<title><img src=x onerror=alert(1)></title>x"
                                       << "x";
        // <!--> is already a complete, empty comment, so the img after it is real and loses both
        // src and onerror. The later --> is mere text, with its > escaped.
        QTest::newRow("abrupt comment") << "<!--><img src=x onerror=alert(1)>-->"
                                        << "<img>--&gt;";
        // The decoded title holds complete markup. Since title is not a kept attribute, that text
        // is not written out again.
        QTest::newRow("markup in an attribute")
            << "<div title=\"&lt;/div&gt;&lt;img src=x onerror=alert(1)&gt;\">x</div>"
            << "<div>x</div>";
        // The link is moved in front of the table by the parser, and its href must still be
        // checked at the new place.
        QTest::newRow("link fostered out of a table")
            << "<table><a href=\"javascript:alert(1)\">x</a><tr><td>c</td></tr></table>"
            << "<a>x</a><table><tbody><tr><td>c</td></tr></tbody></table>";
        QTest::newRow("textarea") << "<textarea><img src=x onerror=alert(1)></textarea>x"
                                  << "x";

        // Script addresses spelled so that a plain prefix test misses them.
        QTest::newRow("entity letter") << "<a href=\"jav&#x61;script:alert(1)\">x</a>"
                                       << "<a>x</a>";
        QTest::newRow("decimal entities") << "<a href=\"&#106;&#97;vascript&#x3A;alert(1)\">x</a>"
                                          << "<a>x</a>";
        // 58 is the code of the colon. Leading zeros are allowed and the number ends at the a of
        // alert, even without a semicolon.
        QTest::newRow("entity without semicolon") << "<a href=\"javascript&#0000058alert(1)\">x</a>"
                                                  << "<a>x</a>";
        // &NewLine; decodes to a line feed, which URL parsers remove from the middle of a scheme.
        QTest::newRow("named new line") << "<a href=\"java&NewLine;script:alert(1)\">x</a>"
                                        << "<a>x</a>";
        QTest::newRow("tab and leading space") << "<a href=\" &#x20;j\tava\nscript:alert(1)\">x</a>"
                                               << "<a>x</a>";
        // The C++ escape \x01 ends at the j, which is no hex digit. URL parsers strip leading
        // control characters, so the scheme is still javascript.
        QTest::newRow("control character")
            << QString("<a href=\"\x01javascript:alert(1)\">x</a>") << "<a>x</a>";
        QTest::newRow("mixed case") << "<a href=\"JaVaScRiPt:alert(1)\">x</a>"
                                    << "<a>x</a>";
        QTest::newRow("vbscript picture") << "<img src=\"vbscript:msgbox(1)\">"
                                          << "<img>";
        QTest::newRow("split over an entity in a picture")
            << "<img src=\"java&#x09;script:alert(1)\">"
            << "<img>";
    }
    void hostileInput() {
        QFETCH(QString, html);
        QFETCH(QString, expected);
        // The expected strings are exact, so they also tell an element removed with its content
        // from one replaced by its content.
        QCOMPARE(SanitizeHtml(html), expected);
    }

    // A picture from anywhere else would tell the sender who read the message, or make every
    // client fetch an address of the sender's choosing.
    void picturesLoadOnlyFromTheWebRoots_data() {
        QTest::addColumn<QString>("src");
        QTest::addColumn<bool>("kept");
        QTest::newRow("under the image root") << "http://h/images/ab.png" << true;
        // Subfolders and a query are no obstacle as long as the path begins with the root's.
        QTest::newRow("deeper under the image root") << "http://h/images/2027/ab.png?v=1" << true;
        QTest::newRow("under the file root") << "https://files.h:8443/share/kh01/a.jpg" << true;
        // Scheme and host compare without regard to case, yet the address is written back in the
        // capitals it came with.
        QTest::newRow("host and scheme in capitals") << "HTTP://H/images/ab.png" << true;
        // 80 is the default port of http, so this is the same origin as the root that names no
        // port.
        QTest::newRow("explicit default port") << "http://h:80/images/ab.png" << true;
        QTest::newRow("other host") << "http://evil.example/images/ab.png" << false;
        QTest::newRow("look-alike host") << "http://h.evil.example/images/ab.png" << false;
        // What stands before the @ is a user name; the host contacted would be evil.example.
        QTest::newRow("root's host as user name") << "http://h@evil.example/images/a.png" << false;
        QTest::newRow("root as user info") << "http://h:80@evil.example/images/a.png" << false;
        // The string holds one backslash. Browsers read it as a slash, making evil.example the
        // host, while a stricter parser takes h as the host, so such an address is refused.
        QTest::newRow("back slash before user info")
            << "http://evil.example\\@h/images/a.png" << false;
        QTest::newRow("other port") << "http://h:8080/images/ab.png" << false;
        // Without a port https means 443, and the file root is on 8443.
        QTest::newRow("file root's host, default port") << "https://files.h/share/a.jpg" << false;
        QTest::newRow("other scheme") << "https://h/images/ab.png" << false;
        // The root ends in a slash, so imagesX does not count as being below images.
        QTest::newRow("path beside the root") << "http://h/imagesX/ab.png" << false;
        QTest::newRow("the root's parent") << "http://h/ab.png" << false;
        // The address starts with the root's text but resolves to /admin/x.png. A comparison of
        // prefixes alone would let it pass.
        QTest::newRow("dot segments") << "http://h/images/../admin/x.png" << false;
        QTest::newRow("encoded dot segments") << "http://h/images/%2e%2E/admin/x.png" << false;
        // %2f is an encoded slash, which a server may decode before it resolves the dots.
        QTest::newRow("encoded slashes") << "http://h/images/..%2f..%2fx.png" << false;
        QTest::newRow("encoded back slash") << "http://h/images/..%5cx.png" << false;
        QTest::newRow("blank inside") << "http://h/images/a b.png" << false;
        QTest::newRow("protocol-relative") << "//evil.example/x.png" << false;
        QTest::newRow("relative") << "images/ab.png" << false;
        QTest::newRow("data") << "data:image/png;base64,iVBORw0KGgo=" << false;
        QTest::newRow("ftp") << "ftp://h/images/ab.png" << false;
    }
    void picturesLoadOnlyFromTheWebRoots() {
        QFETCH(QString, src);
        QFETCH(bool, kept);
        // Escaping src the way the serializer does makes html itself the expected output for a
        // kept picture, even for a src containing an ampersand.
        const QString html = "<img src=\"" + src.toHtmlEscaped() + "\">";
        QCOMPARE(SanitizeHtml(html), kept ? html : QStringLiteral("<img>"));
        // The predicate is asked about the bare address too, so the sanitizer and PictureSources()
        // cannot drift apart.
        QCOMPARE(PictureSources().Allows(src), kept);
    }

    void noRemotePicturesBeforeLogin() {
        const QString html = QStringLiteral("<img src=\"http://h/images/ab.png\">");
        // A default TPictureSources has no roots, so even a picture from the usual image root
        // loses its src.
        SetPictureSources(TPictureSources());
        QCOMPARE(SanitizeHtml(html), QStringLiteral("<img>"));
        // Roots that are no web addresses allow nothing either.
        SetPictureSources(TPictureSources({"", "ftp://h/images/", "/images/", "//h/images/"}));
        QCOMPARE(SanitizeHtml(html), QStringLiteral("<img>"));
        // The roots are shared by the whole run, and the tests below expect them again.
        SetPictureSources(TPictureSources({ImageRoot, FileRoot}));
        QCOMPARE(SanitizeHtml(html), html);
    }

    // The store keeps what it always kept; the rule applies whenever the content is shown.
    void storedCopyKeepsRemotePicturesUntilShown() {
        const QString remote = QStringLiteral("<img src=\"http://evil.example/r.png\">");
        const QString own = QStringLiteral("<img src=\"http://h/images/a.png\">");
        // One message carries a foreign picture, an own one, a face code and a script, so both
        // copies can be compared piece by piece. The script is missing from both; the foreign src
        // is missing from Shown alone.
        const TSanitizedHtml received =
            RenderReceivedMessage(remote + own + "[face:03.gif]<script>x</script>");
        // The expected emoticon comes from ReplaceFaceCode itself, so its markup is not repeated
        // here.
        const QString face = ReplaceFaceCode(QStringLiteral("[face:03.gif]"));
        QCOMPARE(received.Shown, "<img>" + own + face);
        QCOMPARE(received.Stored, remote + own + face);
        // Building the history from the stored copy must remove the foreign src at that moment,
        // because Stored still has it.
        const QString history = BuildHistoryHtml("n", received.Stored, QString(), "t");
        QVERIFY2(history.contains("<img>" + own + face), qPrintable(history));
        QVERIFY(!history.contains(QLatin1String("evil")));
    }

    // One glyph must not fill the pane, nor text vanish; relative sizes must not multiply.
    void sizesAreKeptReadable_data() {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("expected");
        // Wraps one style value in a span. The value goes in with a single arg call, so a per cent
        // sign in it is not taken for a placeholder.
        const auto span = [](const char* style) {
            return QStringLiteral("<span style=\"%1\">x</span>").arg(QLatin1String(style));
        };
        // 36pt is the upper limit; larger sizes are lowered to it and not dropped.
        QTest::newRow("huge points") << span("font-size:1500pt") << span("font-size:36pt");
        QTest::newRow("clamped beside a stray word")
            << span("font-size:99pt;junk;color:red") << span("font-size:36pt;junk;color:red");
        // A CSS pixel is 0.75pt, so 1500px is 1125pt and comes out as the limit in points.
        QTest::newRow("huge pixels")
            << span("color:red;font-size:1500px") << span("color:red;font-size:36pt");
        // A clamped declaration is written anew, in lower case and without the !important.
        QTest::newRow("spaced capitals, important")
            << span("FONT-SIZE : 99PT !important") << span("font-size:36pt");
        // 1px is 0.75pt, below the lower limit of 8pt.
        QTest::newRow("tiny") << span("font-size:1px") << span("font-size:8pt");
        QTest::newRow("zero") << span("font-size:0") << span("font-size:8pt");
        // 14px is 10.5pt and within the limits, so the original spelling stays and is not
        // converted.
        QTest::newRow("readable pixels as written")
            << span("font-size:14px") << span("font-size:14px");
        QTest::newRow("readable points as written")
            << span("font-size:10.5pt") << span("font-size:10.5pt");
        // Half an inch is exactly 36pt: the limit itself still counts as readable.
        QTest::newRow("inches") << span("font-size:0.5in") << span("font-size:0.5in");
        QTest::newRow("centimetres") << span("font-size:10cm") << span("font-size:36pt");
        // Relative sizes are turned into points on a base of 12pt: 2em gives 24pt, 150% gives 18pt
        // and .875em gives 10.5pt. Fixed points do not grow when spans are nested.
        QTest::newRow("em") << span("font-size:2em") << span("font-size:24pt");
        QTest::newRow("huge em") << span("font-size:100em") << span("font-size:36pt");
        QTest::newRow("per cent") << span("font-size:150%") << span("font-size:18pt");
        QTest::newRow("fraction of em") << span("font-size:.875em") << span("font-size:10.5pt");
        QTest::newRow("keyword") << span("font-size:xx-large") << span("font-size:24pt");
        QTest::newRow("relative keyword") << span("font-size:larger") << span("font-size:14pt");
        QTest::newRow("viewport unit dropped")
            << span("font-size:50vw;color:red") << span("color:red");
        // The size of an expression is not worked out. The declaration is dropped, and here the
        // empty style attribute with it.
        QTest::newRow("calc dropped") << span("font-size:calc(100px*20)") << "<span>x</span>";
        QTest::newRow("variable dropped")
            << span("--s:1500px;font-size:var(--s)") << span("--s:1500px");
        // 1e3px is a valid CSS length, but a number in this notation is dropped, not clamped.
        QTest::newRow("exponent dropped") << span("font-size:1e3px") << "<span>x</span>";
        QTest::newRow("negative dropped") << span("font-size:-5pt") << "<span>x</span>";
        // The font shorthand sets a size as well, so it goes as a whole while its neighbour stays.
        QTest::newRow("shorthand dropped")
            << span("font:1500px serif;color:red") << span("color:red");
        QTest::newRow("zoom dropped") << span("zoom:50;color:red") << span("color:red");
        QTest::newRow("font size beyond 7") << "<font size=\"100\">x</font>"
                                            << "<font size=\"7\">x</font>";
        // A signed size counts from 3: 3 + 9 = 12 is cut to 7, and in the next row 3 - 1 = 2.
        QTest::newRow("font size up from 3") << "<font size=\"+9\">x</font>"
                                             << "<font size=\"7\">x</font>";
        QTest::newRow("font size down from 3") << "<font size=\"-1\">x</font>"
                                               << "<font size=\"2\">x</font>";
        QTest::newRow("font size zero") << "<font size=\"0\">x</font>"
                                        << "<font size=\"1\">x</font>";
        QTest::newRow("font size not a number") << "<font size=\"9px\" color=\"red\">x</font>"
                                                << "<font color=\"red\">x</font>";
        QTest::newRow("size elsewhere") << "<hr size=\"5000\">"
                                        << "<hr>";
        // Pixel sizes stop at 2000. A px suffix is understood and does not appear in the output.
        QTest::newRow("huge picture") << "<img width=\"100000\" height=\"5000px\" border=\"0\">"
                                      << "<img width=\"2000\" height=\"2000\" border=\"0\">";
        QTest::newRow("per cent beyond the pane") << "<table width=\"900%\"></table>"
                                                  << "<table width=\"100%\"></table>";
        // Neither an exponent nor an em length is taken as a number, so both attributes are
        // removed.
        QTest::newRow("box size not a number") << "<img width=\"1e9\" height=\"12em\">"
                                               << "<img>";
    }
    void sizesAreKeptReadable() {
        QFETCH(QString, html);
        QFETCH(QString, expected);
        QCOMPARE(SanitizeHtml(html), expected);
    }

    // Text shaped almost like the encoder's output still goes through the parser.
    void nearMissesOfEncodedText_data() {
        // The part of a link that follows the href. The rows put their own href, or an extra
        // attribute, in front of it and otherwise differ from a proper link in one detail.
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
        // The end tags belong to nothing and vanish; the line break is kept.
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
        // The address has 100009 characters and an acceptable scheme and host, so its length is
        // the sole reason for losing the href.
        const QString longUrl = "http://h/" + QString(100000, u'a');
        QCOMPARE(SanitizeHtml("<a href=\"" + longUrl + "\" target=\"_blank\">x</a>"),
                 QStringLiteral("<a target=\"_blank\">x</a>"));
    }

    void deepNestingDoesNotBreak() {
        // One less than the nested row of tooManyTagsAreShownAsText, so this input is still parsed
        // as markup.
        const int depth = 5000;
        QString html;
        for (int i = 0; i < depth; ++i)
            html += QStringLiteral("<div>");
        html += QStringLiteral("x");
        const QString safe = SanitizeHtml(html);
        QVERIFY(safe.contains(u'x'));
        // The number of levels that survive is left open; what matters is that each opened div is
        // closed, or the rest of the page would fall into the message.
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
        // Beyond the limit the whole input is escaped: no tag remains, and the text begins with
        // &lt;b&gt; or &lt;div&gt;.
        QVERIFY(!safe.contains(u'<'));
        QVERIFY(safe.startsWith(tag.toHtmlEscaped()));
    }

    void receivedContentIsSanitisedBeforeFacesExpand() {
        const QString html = RenderReceivedContent(
            QStringLiteral("<img src=\"vximg:/x\">[face:02.gif]<script>y</script>"));
        // The first img is the sender's, stripped of its local address. The second is made from
        // the face code afterwards; sanitizing it as received text would have taken its src too.
        QCOMPARE(html, QStringLiteral("<img><img border=\"0\" src=\"") +
                           "vximg:/face/02.Gif\" width=\"24\" height=\"24\">");
    }

    // What the store gives back is shown like received text; its own emoticons stay.
    void historySanitisesStoredContent() {
        const QString md5(32, u'c');
        const QString face = ReplaceFaceCode(QStringLiteral("[face:07.gif]"));
        // Built by the client's own function, so the test covers the tag as it would be stored,
        // with its id form of 32 hex digits.
        const QString picture = ImgTagHtml(md5, "http://h/images/" + md5 + ".jpg");
        // Stored content mixes the client's own emoticon and picture with a script, a positioned
        // box, a local address outside the face folder and one that climbs out of it with dots.
        const QString html = BuildHistoryHtml(
            QStringLiteral("n"),
            face + picture +
                "<script>x()</script><div style=\"position:fixed;top:0\">盖</div>"
                "<img src=\"vximg:/CutScreen/a.jpg\"><img src=\"vximg:/face/../../x.Gif\">",
            QString(), QStringLiteral("t"));
        QVERIFY2(html.contains(face), qPrintable(html));
        // Of the tag that ImgTagHtml wrote, border and src are what is left.
        QVERIFY(html.contains("<img border=\"0\" src=\"http://h/images/" + md5 + ".jpg\">"));
        QVERIFY(html.contains(QStringLiteral("<div>盖</div><img><img>")));
        // The search covers the whole page, so the markup BuildHistoryHtml adds around the message
        // must not contain these strings either.
        for (const char* gone : {"script", "onerror", "id=", "position", "CutScreen", ".."})
            QVERIFY2(!html.contains(QLatin1String(gone)), gone);
    }

private:
    // One root is http on the default port, the other https on port 8443. The expected values
    // throughout depend on these hosts, ports and trailing slashes.
    const QString ImageRoot = QStringLiteral("http://h/images/");
    const QString FileRoot = QStringLiteral("https://files.h:8443/share/");
    QTemporaryDir FBin;
};

// Creates a core application without a GUI, so nothing tested here may open a window.
QTEST_GUILESS_MAIN(TestRenderSanitizer)
#include "tst_render_sanitizer.moc"
