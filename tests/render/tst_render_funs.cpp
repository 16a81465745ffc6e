/*
 * Checks the HTML strings that the render helpers build, the font descriptor round trip, the
 * mapping between image files and vximg addresses, and the small file, sound and date helpers.
 * Expected HTML is mostly compared byte for byte, so a changed blank or semicolon in a style fails
 * a test. A slot ending in _data fills a table, and Qt Test runs the slot of the same name once
 * per row. Nothing is rendered: a recording pane takes the calls that a real pane would get.
 * initTestCase must run first, because the bin path and chat web address it sets are shared by the
 * tests after it.
 */
#include "render/uClientFuns.h"
#include "render/uHtmlPane.h"
#include "render/uLocalImageUrl.h"
#include "shell/uGbk.h"
#include "shell/uPathInfo.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Records what the helpers ask of a pane.
class TRecordingPane : public THtmlPane {
public:
    // One entry per call, a short verb followed by the arguments, so that a single comparison
    // checks which calls came, their values and their order.
    QStringList Calls;
    // What HintText answers; the instruction pane row sets it to get the extra background call.
    QString Hint;

    void Navigate(const QString& Address) override { Calls << "navigate " + Address; }
    void AppendHtml(const QString& Html) override { Calls << "append " + Html; }
    void SetBodyScroll(const QString& Value) override { Calls << "scroll " + Value; }
    void SetBodyBorder(const QString& Value) override { Calls << "border " + Value; }
    void SetBodyMargin(const QString& Value) override { Calls << "margin " + Value; }
    void SetBodyInnerHtml(const QString& Html) override { Calls << "inner " + Html; }
    void SetBackgroundColor(const QString& Color) override { Calls << "bg " + Color; }
    void SetElementSrc(const QString& Id, const QString& Src) override {
        Calls << "src " + Id + " " + Src;
    }
    void ScrollToBottom() override { Calls << "bottom"; }
    QString HintText() const override { return Hint; }
};

// Creates or overwrites a file in a folder that must already exist. A failed QVERIFY records the
// failure but returns only from this helper, so the calling test goes on. The file is closed on
// return, so its size and content can be read at once.
void WriteFile(const QString& path, const QByteArray& bytes = "x") {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The part of the header line that message types share. It stops before weight and colour, which
// the expected strings add, such as color:#000000 for a plain sender.
const QString PlainHeaderStart = QStringLiteral(
    "<DIV style=\"padding-bottom:0px; padding-left:5px; padding-top:6px;font-size:10pt;");
// Ends in a semicolon while the font part that follows begins with one, so the expected body holds
// two in a row. The comparison is exact, so both must stay.
const QString BodyStart = QStringLiteral(
    "<DIV style=\"line-height:100%;padding-left:10px; padding-bottom:0px;padding-top:2px;");

} // namespace

class TestRenderFuns : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY(FBin.isValid());
        // PathInfo builds its folders from this path, so it has to be set before a test asks for
        // one.
        SetPathInfoBinPath(FBin.path());
        // The host that onlyFirstPictureIsLinked expects in front of /chat/images/.
        SetChatWebAddress(QStringLiteral("http://10.0.0.5"));
    }

    void encodeMesText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("links");
        QTest::addColumn<QString>("html");
        // The typed ampersand is escaped, but the one in the &nbsp; made from a blank is not.
        // Escaping after the blanks were replaced would turn that blank into &amp;nbsp;.
        QTest::newRow("escaping") << "a<b & c" << false << "a&lt;b&nbsp;&amp;&nbsp;c";
        // The output has &nbsp;<br> where the carriage return was, and the line feed stays behind
        // it.
        QTest::newRow("line break keeps its line feed") << "a\r\nb" << false << "a&nbsp;<br>\nb";
        QTest::newRow("typed nbsp") << "&nbsp;" << false << "&amp;nbsp;";
        QTest::newRow("no links without conversion") << "http://x.cn" << false << "http://x.cn";
        QTest::newRow("link at end")
            << "see http://x.cn/a?b=1" << true
            << "see&nbsp;<a href=\"http://x.cn/a?b=1\" target=\"_blank\"><font "
               "color=\"#0000ff\">http://x.cn/a?b=1</font></a>";
        // The scheme is found in any case and the address keeps the case it was typed in. The
        // blank that ends the link comes out as &nbsp; behind the closing tag.
        QTest::newRow("link ends at blank") << "HTTP://X.CN ok" << true
                                            << "<a href=\"HTTP://X.CN\" target=\"_blank\"><font "
                                               "color=\"#0000ff\">HTTP://X.CN</font></a>&nbsp;ok";
        QTest::newRow("two links")
            << "http://a http://b" << true
            << "<a href=\"http://a\" target=\"_blank\"><font color=\"#0000ff\">http://a</font></a>"
               "&nbsp;<a href=\"http://b\" target=\"_blank\"><font "
               "color=\"#0000ff\">http://b</font></a>";
        QTest::newRow("https is no link") << "https://a" << true << "https://a";
        QTest::newRow("typed nbsp does not end a link")
            << "http://a&nbsp;b" << true
            << "<a href=\"http://a&amp;nbsp;b\" target=\"_blank\"><font "
               "color=\"#0000ff\">http://a&amp;nbsp;b</font></a>";
    }
    void encodeMesText() {
        QFETCH(QString, text);
        QFETCH(bool, links);
        QFETCH(QString, html);
        QCOMPARE(EncodeMesText(text, links), html);
    }

    void colorToHtml_data() {
        QTest::addColumn<int>("color");
        QTest::addColumn<QString>("html");
        // The lowest byte is red and the third is blue, the reverse of the HTML order: 255 is
        // 0x0000FF and gives #FF0000, while 16711680 is 0xFF0000 and gives #0000FF.
        QTest::newRow("red") << 255 << "#FF0000";
        QTest::newRow("blue") << 16711680 << "#0000FF";
        // 8388736 is 0x800080, which reads the same in both byte orders; the red and blue rows are
        // the ones that pin the order.
        QTest::newRow("purple") << 8388736 << "#800080";
        QTest::newRow("black") << 0 << "#000000";
        // The top byte is dropped and the rest is converted as a plain colour: 0x000008 has 8 in
        // the red byte, hence #080000.
        QTest::newRow("system colour bits") << int(0x80000008) << "#080000";
    }
    void colorToHtml() {
        QFETCH(int, color);
        QFETCH(QString, html);
        QCOMPARE(ColorToHtml(color), html);
    }

    void fontDescriptor() {
        TFont font;
        font.Name = QStringLiteral("微软雅黑");
        font.Size = 12;
        font.Color = 8388736;
        font.Bold = true;
        font.Underline = true;
        const QString text = FontToStr(font);
        // Compared as text, so the order of the keys counts. QJsonObject sorts its keys, so
        // writing the descriptor through it would put bold first and fail here.
        QCOMPARE(text, QStringLiteral("{\"name\":\"微软雅黑\",\"size\":12,\"color\":8388736,"
                                      "\"bold\":true,\"italic\":false,\"underline\":true}"));
        const TFont back = StrToFont(text);
        QCOMPARE(back.Name, font.Name);
        QCOMPARE(back.Size, 12);
        QCOMPARE(back.Color, 8388736);
        QVERIFY(back.Bold && !back.Italic && back.Underline);
    }

    // The last two rows are well-formed JSON. They show that a descriptor must be an object, not
    // merely parse, before its values are used.
    void badFontDescriptorGivesDefault_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << "";
        QTest::newRow("garbage") << "{name:";
        QTest::newRow("array") << "[1,2]";
        QTest::newRow("string") << "\"x\"";
    }
    void badFontDescriptorGivesDefault() {
        QFETCH(QString, text);
        const TFont font = StrToFont(text);
        const TFont def;
        QCOMPARE(font.Name, def.Name);
        QCOMPARE(font.Size, def.Size);
        QCOMPARE(font.Color, def.Color);
    }

    // An object that lacks keys is still a good descriptor: the size given is taken, the absent
    // name reads as empty and the absent flag as false.
    void missingKeysReadEmpty() {
        const TFont font = StrToFont(QStringLiteral("{\"size\":14}"));
        QCOMPARE(font.Name, QString());
        QCOMPARE(font.Size, 14);
        QVERIFY(!font.Bold);
    }

    // The sender chooses the size; the pane shows it between 8 and 36 points.
    void descriptorFontSizeIsClamped_data() {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("shown");
        QTest::newRow("one glyph a pane") << 1500 << 36;
        QTest::newRow("largest") << 36 << 36;
        QTest::newRow("just beyond") << 37 << 36;
        QTest::newRow("smallest") << 8 << 8;
        QTest::newRow("unreadable") << 1 << 8;
        QTest::newRow("missing") << 0 << 8;
        QTest::newRow("negative") << -400 << 8;
    }
    void descriptorFontSizeIsClamped() {
        QFETCH(int, size);
        QFETCH(int, shown);
        const QString html =
            BuildMessageHtml(1, false, QStringLiteral("n"), QStringLiteral("t"),
                             QStringLiteral("x"), QStringLiteral("{\"size\":%1}").arg(size));
        // The header has a font-size of its own, 10pt. No row expects 10, so a match can only come
        // from the body, and the leading semicolon and the unit keep 8 from matching inside a
        // longer number.
        QVERIFY2(html.contains(QStringLiteral(";font-size:%1pt;").arg(shown)), qPrintable(html));
    }

    // Both codes put their argument in lower case: 07.Gif becomes [face:07.gif] and ABCDEF becomes
    // [img:abcdef].
    void markups() {
        QCOMPARE(FaceCode(QStringLiteral("07.Gif")), QStringLiteral("[face:07.gif]"));
        QCOMPARE(ImgCode(QStringLiteral("ABCDEF")), QStringLiteral("[img:abcdef]"));
        QCOMPARE(ImgTagHtml(QStringLiteral("id1"), QStringLiteral("http://h/p.jpg")),
                 QStringLiteral("<img id=\"id1\" border=\"0\" src=\"http://h/p.jpg\" "
                                "onerror=\"this.src=\"errorimg.gif\"\">"));
    }

    void messageHeaders_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("vip");
        QTest::addColumn<QString>("header");
        QTest::newRow("expert") << 2 << false
                                << PlainHeaderStart +
                                       "font-weight:bold;color:#0000ff\">【张三】专家&nbsp;&nbsp;"
                                       "10:00</DIV>";
        // The type is weighed before the VIP flag: with the flag set, type 4 still gets #ff0000
        // and not the #B06704 that type 1 gets in the next row.
        QTest::newRow("adviser") << 4 << true
                                 << PlainHeaderStart +
                                        "font-weight:bold;color:#ff0000\">【张三】&nbsp;&nbsp;"
                                        "10:00</DIV>";
        QTest::newRow("vip") << 1 << true
                             << PlainHeaderStart +
                                    "font-weight:bold;color:#B06704\">【张三】&nbsp;&nbsp;10:00"
                                    "</DIV>";
        // Without a special type or the flag, the name has neither brackets nor bold.
        QTest::newRow("plain") << 1 << false
                               << PlainHeaderStart + "color:#000000\">张三&nbsp;&nbsp;10:00</DIV>";
    }
    void messageHeaders() {
        QFETCH(int, type);
        QFETCH(bool, vip);
        QFETCH(QString, header);
        // The descriptor styles the body alone. Its bold and red 255 show up in the body, the same
        // in each row, while the header's look follows type and flag.
        const QString font = QStringLiteral(
            "{\"name\":\"宋体\",\"size\":9,\"color\":255,\"bold\":true,\"italic\":true,"
            "\"underline\":true}");
        const QString body =
            BodyStart +
            ";font-family:宋体;color:#FF0000;font-size:9pt;font-weight:bold;font-style:italic;"
            "text-decoration: underline \"><span style=\"line-height:130%;\">hi</span></DIV>";
        QCOMPARE(BuildMessageHtml(type, vip, QStringLiteral("张三"), QStringLiteral("10:00"),
                                  QStringLiteral("hi"), font),
                 header + body);
    }

    void historyBlockIsPlainWithoutPictureShortcut() {
        // 32 characters make this a complete picture markup, which BuildMessageHtml would turn
        // into a picture. History output must carry it through as text.
        const QString content = "[img:" + QString(32, u'a') + "]";
        QCOMPARE(BuildHistoryHtml(QStringLiteral("n"), content,
                                  QStringLiteral("{\"name\":\"A\",\"size\":10}"),
                                  QStringLiteral("t")),
                 PlainHeaderStart + "color:#000000\">n&nbsp;&nbsp;t</DIV>" + BodyStart +
                     ";font-family:A;color:#000000;font-size:10pt;text-decoration:\"><span "
                     "style=\"line-height:130%;\">" +
                     content + "</span></DIV>");
    }

    void onlyFirstPictureIsLinked() {
        const QString a(32, u'a'), b(32, u'b');
        // Both markups are valid, so the second stays as text because of its place and not its
        // form.
        const QString html = BuildMessageHtml(1, false, QStringLiteral("n"), QStringLiteral("t"),
                                              "x[img:" + a + "]y[img:" + b + "]", QString());
        const QString picture = "http://10.0.0.5/chat/images/" + a + ".jpg";
        QVERIFY(html.contains("x<a href=" + picture + " target=_blank><img src=" + picture +
                              "></img></a>y[img:" + b + "]"));
    }

    void pictureShortcutNeedsADigest() {
        // The digest is one character short and is followed by a blank and an attribute. The
        // picture tag is written without quotes around its addresses, so a blank let through would
        // start a new attribute; the markup has to stay as it was typed.
        const QString markup = "[img:" + QString(31, u'a') + " onclick=x]";
        const QString html =
            BuildMessageHtml(1, false, QStringLiteral("n"), QStringLiteral("t"), markup, QString());
        QVERIFY(html.contains(markup));
        QVERIFY(!html.contains("<img"));
    }

    // The mark (*#?$*) in the text gives way to the title that also heads the line. It consists of
    // characters with a meaning in regular expressions, so it has to be matched literally.
    void systemLineReplacesEveryPlaceholder() {
        QCOMPARE(
            BuildSystemLineHtml(QStringLiteral("【系统消息】"), QStringLiteral("a(*#?$*)b")),
            QStringLiteral("<DIV style=\"padding:10px;font-size:14px;color:#ff0000\">【系统消息"
                           "】&nbsp;&nbsp;a【系统消息】b</DIV>"));
    }

    void noticeBlocks() {
        TFont font;
        font.Name = QStringLiteral("宋体");
        font.Size = 10;
        font.Color = 0;
        // Shared by both notice forms. Without underline the text-decoration property is still
        // written, with nothing after the colon.
        const QString fragment =
            QStringLiteral(";font-family:宋体;color:#000000;font-size:10pt;text-decoration:");
        QCOMPARE(BuildNoticeHtml(QStringLiteral("a b"), font),
                 "<DIV style=\"line-height:20px;padding:5px 5px 5px 5px;" + fragment +
                     "\">a&nbsp;b </DIV>");
        QCOMPARE(BuildFontDivHtml(QStringLiteral("<x>"), font),
                 "<DIV style=\"line-height:150%;padding:5px 0px 5px 5px;" + fragment +
                     "\">&lt;x&gt; </DIV>");
        QCOMPARE(BuildRedHintHtml(QStringLiteral("短信发送成功！")),
                 QStringLiteral("<DIV style=\"padding-bottom:2px; padding-top:2px;font-size:11pt;"
                                "color:#ff0000\">短信发送成功！</DIV>"));
    }

    // Once the JSON is unescaped the name is x"><iframe src=y>; and the quote, angle brackets and
    // semicolon are dropped from it. What remains, xiframe src=y, can end neither the style
    // property nor the attribute.
    void receivedFontNameCannotLeaveTheStyle() {
        const QString html = BuildHistoryHtml(
            QStringLiteral("n"), QStringLiteral("c"),
            QStringLiteral("{\"name\":\"x\\\"><iframe src=y>;\",\"size\":9}"), QStringLiteral("t"));
        QVERIFY(!html.contains("<iframe"));
        QVERIFY(html.contains(";font-family:xiframe src=y;color:"));
    }

    void receivedNameIsSanitised() {
        // The script element goes together with its content, so only Bob is left. Merely escaping
        // the tag would fail too, as the word script must not appear.
        const QString html = BuildMessageHtml(1, false, QStringLiteral("<script>x</script>Bob"),
                                              QStringLiteral("t"), QStringLiteral("c"), QString());
        QVERIFY(!html.contains("script"));
        QVERIFY(html.contains(">Bob&nbsp;&nbsp;t</DIV>"));
    }

    void replaceFaceCode_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("none") << "plain text";
        QTest::newRow("first and last") << "[face:01.gif]x[face:120.gif]";
        QTest::newRow("capitals") << "[FACE:09.GIF][Face:10.Gif]";
        // Numbers run from 01 to 120 and are padded to two digits, no more. One digit, extra
        // zeros, 00, 121 and a missing closing bracket each leave the text alone.
        QTest::newRow("not markups") << "[face:1.gif][face:001.gif][face:121.gif][face:00.gif]"
                                        "[face:010.gif][face:12.gif";
        // The outer [face: is no markup but the one inside it is. A scanner that fails at the
        // outer start must go on right behind it, or it would skip the inner 02.
        QTest::newRow("adjacent and nested")
            << "[face:[face:02.gif].gif]][face:03.gif][face:03.gif]";
        QTest::newRow("inside html") << "<b>[face:55.gif]</b>&nbsp;[face:99.gif]";
    }
    void replaceFaceCode() {
        QFETCH(QString, text);
        // The definition: 120 replace-all passes, ignoring case.
        QString expected = text;
        const QString folder = LocalImageUrl(PathInfo().FacePath());
        for (int n = 1; n <= 120; ++n) {
            // Padding to two digits gives 07.Gif for 7 and 120.Gif for 120. The capital G stays in
            // the picture address, while FaceCode lowers it for the search.
            const QString name = QStringLiteral("%1.Gif").arg(n, 2, 10, QLatin1Char('0'));
            // The inserted tag contains no face markup, so a later pass cannot change what an
            // earlier one put in.
            expected.replace(FaceCode(name),
                             "<img border=\"0\" src=\"" + folder + name +
                                 "\" width=\"24\" height=\"24\">",
                             Qt::CaseInsensitive);
        }
        QCOMPARE(ReplaceFaceCode(text), expected);
    }

    // Pins the address as a literal. The table test above builds its expectation with
    // LocalImageUrl as well, so it would not notice if the folder part changed.
    void faceFolderAddress() {
        QCOMPARE(ReplaceFaceCode(QStringLiteral("[face:07.gif]")),
                 QStringLiteral("<img border=\"0\" src=\"vximg:/face/07.Gif\" width=\"24\" "
                                "height=\"24\">"));
    }

    void localImageAddresses() {
        const QString images = PathInfo().ImagesPath();
        QCOMPARE(LocalImageUrl(images + "WaitImg.gif"), QStringLiteral("vximg:/WaitImg.gif"));
        QCOMPARE(LocalImageUrl(images + "face/a b.gif"), QStringLiteral("vximg:/face/a%20b.gif"));
        QCOMPARE(LocalImageUrl(FBin.path() + "/VXOption.ini"), QString());
        // As text this path begins with the image folder, yet it leads out of it. The dots have to
        // be resolved before the folder is compared.
        QCOMPARE(LocalImageUrl(images + "../VXOption.ini"), QString());
        // cleanPath takes off the trailing slash of the images folder, so the rest is joined with
        // one of its own.
        QCOMPARE(LocalImageFile(QUrl("vximg:/face/01.Gif")),
                 QDir::cleanPath(images) + "/face/01.Gif");
        QCOMPARE(LocalImageFile(QUrl("vximg:/../VXOption.ini")), QString());
        // Encoded dots count like typed ones: two steps up from /face/ end one level above the
        // image root, so the answer is empty.
        QCOMPARE(LocalImageFile(QUrl("vximg:/face/%2e%2e/%2e%2e/VXOption.ini")), QString());
        QCOMPARE(LocalImageFile(QUrl("file:///etc/passwd")), QString());
    }

    void writeHtmlToWeb_data() {
        QTest::addColumn<QString>("html");
        QTest::addColumn<bool>("toEnd");
        QTest::addColumn<bool>("keepBar");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<QStringList>("calls");
        // Empty text, and in the next row text of white space only, makes no call at all, not even
        // the scroll that toEnd asks for.
        QTest::newRow("empty") << "" << true << true << "" << QStringList();
        QTest::newRow("blank") << " \r\n\t" << true << false << "" << QStringList();
        // The scroll to the bottom comes last, after the text and margins that change the page
        // height. With keepBar set there is no scroll call.
        QTest::newRow("keep bar, to end")
            << "<b>x</b>" << true << true << ""
            << QStringList{"append <b>x</b>", "border none", "margin 0px", "bottom"};
        // Clearing keepBar adds the scroll call and the hint webzhilin adds the white background.
        // toEnd is off, so bottom is missing.
        QTest::newRow("no bar, instruction pane")
            << "x" << false << false << "webzhilin"
            << QStringList{"append x", "scroll no", "border none", "margin 0px", "bg #FFFFFF"};
    }
    void writeHtmlToWeb() {
        QFETCH(QString, html);
        QFETCH(bool, toEnd);
        QFETCH(bool, keepBar);
        QFETCH(QString, hint);
        QFETCH(QStringList, calls);
        TRecordingPane pane;
        pane.Hint = hint;
        WriteHtmlToWeb(&pane, html, toEnd, keepBar);
        QCOMPARE(pane.Calls, calls);
    }

    void showHtmlFileSavesSanitisedGbkAndNavigates() {
        TRecordingPane pane;
        ShowHtmlFile(&pane, 1, QStringLiteral("<b>公告</b><script>x()</script>"),
                     QStringLiteral("u1"));
        // ShowHtmlFile has to finish writing before it returns, since the file is opened and
        // compared straight away.
        const QString file = PathInfo().GetDeptNoticeFile(QStringLiteral("u1"));
        QCOMPARE(pane.Calls, QStringList{"navigate " + file});
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Compared as bytes: the script element is gone and the Chinese text is in GBK. The same
        // text saved as UTF-8 would fail.
        QCOMPARE(f.readAll(), gbk::Encode(u"<b>公告</b>"));
        pane.Calls.clear();
        // A kind of 7, and then an id that holds a path step, must lead to no navigation. The
        // calls were cleared first, so one check covers both.
        ShowHtmlFile(&pane, 7, QStringLiteral("x"), QStringLiteral("u1"));
        ShowHtmlFile(&pane, 0, QStringLiteral("x"), QStringLiteral("../x"));
        QVERIFY(pane.Calls.isEmpty());
    }

    void playSoundFile() {
        QStringList played;
        SetSoundPlayer([&](const QString& file) { played << file; });
        const QString wav = FBin.filePath("a.wav");
        WriteFile(wav);
        PlaySoundFile(wav);
        // Neither a missing file nor, in the next line, a folder reaches the player.
        PlaySoundFile(FBin.filePath("missing.wav"));
        PlaySoundFile(FBin.path());
        // The player holds a reference to the local list, so it has to be taken out before this
        // test returns. The call after it shows that playing without a player does nothing.
        SetSoundPlayer(nullptr);
        PlaySoundFile(wav);
        QCOMPARE(played, QStringList{wav});
    }

    void smallHelpers() {
        // Monday comes first because QDate::dayOfWeek runs from 1 for Monday to 7 for Sunday; the
        // lookup below subtracts 1.
        static const char* const names[] = {"星期一", "星期二", "星期三", "星期四",
                                            "星期五", "星期六", "星期日"};
        for (int offset : {-1, 0, 1, 6}) {
            QCOMPARE(
                GetWeekName(offset),
                QString::fromUtf8(names[QDate::currentDate().addDays(offset).dayOfWeek() - 1]));
        }
        QCOMPARE(BoolToYesNo(true), QStringLiteral("是"));
        QCOMPARE(BoolToYesNo(false), QStringLiteral("否"));
        const QString guid = NewGuidStr();
        // 32 hex digits, 4 hyphens and 2 braces make 38.
        QCOMPARE(guid.size(), 38);
        QVERIFY(QRegularExpression("^\\{[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}\\}$")
                    .match(guid)
                    .hasMatch());
        QVERIFY(NewGuidStr() != guid);
        WriteFile(FBin.filePath("five"), "12345");
        QCOMPARE(GetFileSize(FBin.filePath("five")), qint64(5));
        // A missing file gives -1, which keeps it apart from an empty file of size 0.
        QCOMPARE(GetFileSize(FBin.filePath("none")), qint64(-1));
    }

    void clearDirectory() {
        QTemporaryDir dir;
        const QString root = dir.path() + "/cut";
        QVERIFY(QDir().mkpath(root + "/sub/deeper"));
        WriteFile(root + "/a.bmp");
        WriteFile(root + "/.hidden");
        WriteFile(root + "/sub/deeper/b.bmp");
        // On Windows a read-only file cannot be deleted until that attribute is cleared, so
        // clearing has to deal with it.
        QFile::setPermissions(root + "/a.bmp", QFileDevice::ReadOwner);
        // A lone separator stands for the root of a drive. It and a blank path must be turned away
        // before anything is deleted.
        ClearDirectory(QStringLiteral("\\"));
        ClearDirectory(QStringLiteral("  "));
        QVERIFY(QFileInfo::exists(root + "/a.bmp"));
        // Blanks around the path are trimmed. The content goes, hidden and nested entries
        // included, but the folder itself stays.
        ClearDirectory(" " + root + " ");
        QVERIFY(QFileInfo(root).isDir());
        // Without the Hidden filter a leftover .hidden would go unnoticed and the folder would
        // count as empty.
        QVERIFY(QDir(root).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    }

    void getFileList() {
        QTemporaryDir dir;
        const QString root = dir.path();
        QVERIFY(QDir().mkpath(root + "/sub"));
        QVERIFY(QDir().mkpath(root + "/empty"));
        WriteFile(root + "/a.mp3");
        WriteFile(root + "/B.MP3");
        WriteFile(root + "/c.wav");
        WriteFile(root + "/sub/d.Mp3");
        QStringList found = GetFileList(" " + root + " ", QStringLiteral(".mp3")).split(u'\n');
        // The order of a directory listing is not fixed. Sorting goes by character code, which
        // puts B.MP3 before a.mp3.
        found.sort();
        QCOMPARE(found, (QStringList{root + "/B.MP3", root + "/a.mp3", root + "/sub/d.Mp3"}));
        // The pattern .* takes all four files. Four parts also show that the empty folder adds no
        // entry and that no line feed follows the last path.
        QCOMPARE(GetFileList(root + "/", QStringLiteral(".*")).split(u'\n').size(), 4);
        QCOMPARE(GetFileList(root + "/missing", QStringLiteral(".mp3")), QString());
        QCOMPARE(GetFileList(QString(), QStringLiteral(".mp3")), QString());
    }

private:
    // Stands in for the program folder; it is deleted with its content when the test object goes.
    QTemporaryDir FBin;
};

// Runs on QCoreApplication without a display, so no widget may be created in these tests.
QTEST_GUILESS_MAIN(TestRenderFuns)
#include "tst_render_funs.moc"
