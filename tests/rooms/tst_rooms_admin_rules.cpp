// The room administration rules without widgets: the create and edit checks in their order, the
// "|" lists, the dialog texts, and the per-room settings of user.db.

#include "rooms/uRoomAdmin.h"
#include "rooms/uRoomConfig.h"
#include "shell/uIniFile.h"

#include <QTemporaryDir>
#include <QTest>

// Checks the form rules, list helpers, texts and room settings as plain function calls and file
// round trips. The form and list tests are table driven: a slot ending in _data fills the columns,
// and the slot of the same name fetches them once per row. Registering TRoomField as a metatype is
// what allows it to be such a column. The settings tests each use a file in their own temporary
// folder, write through TRoomConfig or TIniFile and read back through either, so no test sees
// another's values.
Q_DECLARE_METATYPE(TRoomField)

class TstRoomsAdminRules : public QObject {
    Q_OBJECT

private slots:
    // Rows with several bad fields pin the order of the checks, since only the first failure may
    // be reported: name, expert, department, description. An edit goes from the name straight to
    // the description.
    void roomChecks_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expert");
        QTest::addColumn<QString>("dept");
        QTest::addColumn<QString>("mark");
        QTest::addColumn<bool>("edit");
        QTest::addColumn<TRoomField>("field");
        QTest::addColumn<QString>("message");
        const QString name = QStringLiteral("互动区名称不能为空！");
        const QString expert = QStringLiteral("互动区专家用户名不能为空！");
        const QString dept = QStringLiteral("互动区部门ID不能为空！");
        const QString mark = QStringLiteral("互动区描述不能为空！");
        using F = TRoomField;
        QTest::newRow("create: all empty stops at the name") << ""
                                                             << ""
                                                             << ""
                                                             << "" << false << F::Name << name;
        // A space and a tab count as empty, so the check has to look at the trimmed text.
        QTest::newRow("create: blank name") << " \t"
                                            << "e1"
                                            << "d1"
                                            << "m" << false << F::Name << name;
        // Expert and department are both unusable here; the expert's message has to win.
        QTest::newRow("create: expert before department")
            << "r"
            << " "
            << ""
            << "" << false << F::CreateUserName << expert;
        QTest::newRow("create: department before description") << "r"
                                                               << "e1"
                                                               << "  "
                                                               << "" << false << F::DeptId << dept;
        QTest::newRow("create: blank description") << "r"
                                                   << "e1"
                                                   << "d1"
                                                   << "\n " << false << F::Mark << mark;
        QTest::newRow("create: complete") << "r"
                                          << "e1"
                                          << "d1"
                                          << "m" << false << F::None << "";
        QTest::newRow("edit: name first") << ""
                                          << ""
                                          << ""
                                          << "" << true << F::Name << name;
        // Expert and department are empty, yet the blank description is what gets reported, which
        // proves that edit mode passes over both.
        QTest::newRow("edit: expert and department are not checked")
            << "r"
            << ""
            << ""
            << " " << true << F::Mark << mark;
        QTest::newRow("edit: complete") << "r"
                                        << ""
                                        << ""
                                        << "m" << true << F::None << "";
    }

    void roomChecks() {
        QFETCH(QString, name);
        QFETCH(QString, expert);
        QFETCH(QString, dept);
        QFETCH(QString, mark);
        QFETCH(bool, edit);
        QFETCH(TRoomField, field);
        QFETCH(QString, message);
        // The second member is a blank in each row, including those that expect None, so a blank
        // there must never be reported as a failure.
        const TRoomCheck check =
            CheckRoomForm({name, QStringLiteral(" "), expert, dept, mark}, edit);
        QCOMPARE(check.Field, field);
        QCOMPARE(check.Message, message);
        QCOMPARE(check.Ok(), field == TRoomField::None);
    }

    void barLists_data() {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QString>("joined");
        // Joining no entries gives one bar, not an empty string. The next row shows that this bar
        // splits back into no entries.
        QTest::newRow("empty") << "" << QStringList() << "|";
        QTest::newRow("single bar") << "|" << QStringList() << "|";
        QTest::newRow("two ids") << "|a1|B2|" << QStringList{"a1", "B2"} << "|a1|B2|";
        // Splitting accepts a missing outer bar, while joining writes both outer bars, so a list
        // that went through both has one fixed form.
        QTest::newRow("no leading bar") << "a1|b2|" << QStringList{"a1", "b2"} << "|a1|b2|";
        // Between the bars lie a1, nothing, a space, a tab and b2; only the two with visible text
        // survive.
        QTest::newRow("blank entries skipped")
            << "|a1|| |\t|b2" << QStringList{"a1", "b2"} << "|a1|b2|";
        // Only wholly blank entries are dropped. The spaces around a1 belong to the entry and
        // survive both directions.
        QTest::newRow("entries kept as they stand")
            << "| a1 |b2|" << QStringList{" a1 ", "b2"} << "| a1 |b2|";
    }

    void barLists() {
        QFETCH(QString, list);
        QFETCH(QStringList, entries);
        QFETCH(QString, joined);
        QCOMPARE(SplitBarList(list), entries);
        // Joins the expected entries rather than the result of the split, so an error in one
        // function can't hide an error in the other.
        QCOMPARE(JoinBarList(entries), joined);
    }

    void dialogTexts() {
        QCOMPARE(InputNoticeCaption(99), QStringLiteral("系统通知"));
        QCOMPARE(InputNoticeCaption(3), QStringLiteral("发送公告"));
        // The name itself holds %1, which has to come out unchanged; filling in the finished text
        // a second time would damage it.
        QCOMPARE(DisConnectHintText(QStringLiteral("张三[zs%1]")),
                 QStringLiteral("您将强制用户张三[zs%1]退出系统！请输入理由！"));
        QVERIFY(RoomWelcomeNotice().startsWith(QStringLiteral("<DIV style=\"\"line-height:100%;")));
        QVERIFY(RoomWelcomeNotice().endsWith(QStringLiteral("欢迎光临本互动区！ </DIV>")));
    }

    void roomConfigDefaults() {
        QTemporaryDir dir;
        TRoomConfig config;
        // No file of this name exists, so the values checked below are those a room has before
        // anything was saved for it.
        config.Load(dir.filePath(QStringLiteral("missing.db")), 7);
        QVERIFY(!config.SendKeyIsEnter);
        // A failing QCOMPARE returns from this lambda only, so the other two fonts are still
        // checked and reported.
        const auto check = [](const TFont& f, int size, int color, bool bold) {
            QCOMPARE(f.Name, QStringLiteral("宋体"));
            QCOMPARE(f.Size, size);
            QCOMPARE(f.Color, color);
            QCOMPARE(f.Bold, bold);
            QVERIFY(!f.Italic);
            QVERIFY(!f.Underline);
        };
        check(config.MesFont, 12, 0x800080, false);
        // The instruction font is the odd one out: size 11, colour 0 and bold from the start.
        check(config.CmdFont, 11, 0, true);
        check(config.NoticeFont, 12, 0x800080, false);
    }

    void roomConfigRoundTripPerRoom() {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("user.db"));
        // An unrelated section is written first, so that the test can show Save leaves the rest of
        // the file alone.
        TIniFile(file).WriteString(QStringLiteral("Public"), QStringLiteral("IsOpenMessage"),
                                   QStringLiteral("0"));
        TRoomConfig saved;
        saved.SendKeyIsEnter = true;
        // The three fonts use different mixes of styles, so a value stored under the wrong font's
        // key would show up.
        saved.MesFont = {QStringLiteral("黑体"), 14, 0x0000FF, true, true, false};
        saved.CmdFont = {QStringLiteral("Arial"), 9, 0x123456, false, false, true};
        saved.NoticeFont = {QStringLiteral("楷体"), 16, 0, false, true, true};
        saved.Save(file, 12);

        const TIniFile ini(file);
        // The room number as text is the section name. Booleans are stored as 1 or 0 and colours
        // as decimal numbers, so 0x123456 becomes 1193046.
        QCOMPARE(ini.ReadString(QStringLiteral("12"), QStringLiteral("sendkeyisenter"), {}),
                 QStringLiteral("1"));
        QCOMPARE(ini.ReadString(QStringLiteral("12"), QStringLiteral("CmdFontBold"), {}),
                 QStringLiteral("0"));
        QCOMPARE(ini.ReadString(QStringLiteral("12"), QStringLiteral("CmdFontColor"), {}),
                 QString::number(0x123456));
        QCOMPARE(ini.ReadString(QStringLiteral("Public"), QStringLiteral("IsOpenMessage"), {}),
                 QStringLiteral("0"));

        TRoomConfig loaded;
        loaded.Load(file, 12);
        QVERIFY(loaded.SendKeyIsEnter);
        QCOMPARE(loaded.MesFont.Name, QStringLiteral("黑体"));
        QCOMPARE(loaded.MesFont.Size, 14);
        QCOMPARE(loaded.MesFont.Color, 0x0000FF);
        QVERIFY(loaded.MesFont.Bold && loaded.MesFont.Italic && !loaded.MesFont.Underline);
        QCOMPARE(loaded.CmdFont.Name, QStringLiteral("Arial"));
        QCOMPARE(loaded.CmdFont.Color, 0x123456);
        // Saved not bold, but the instruction memo is bold by design: styles are only added.
        QVERIFY(loaded.CmdFont.Bold && loaded.CmdFont.Underline && !loaded.CmdFont.Italic);
        QCOMPARE(loaded.NoticeFont.Size, 16);
        QVERIFY(!loaded.NoticeFont.Bold && loaded.NoticeFont.Italic && loaded.NoticeFont.Underline);

        // Another room keeps its own settings.
        TRoomConfig other;
        // The file has a section 12 but none for 13, so the defaults must appear instead of the
        // neighbour's values.
        other.Load(file, 13);
        QVERIFY(!other.SendKeyIsEnter);
        QCOMPARE(other.MesFont.Name, QStringLiteral("宋体"));
    }

    void roomConfigOnlyAddsStyles() {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("user.db"));
        TRoomConfig plain;
        plain.MesFont.Bold = false;
        plain.MesFont.Italic = false;
        plain.Save(file, 3);
        // The memo already italic stays italic; a saved style adds to the current ones.
        TRoomConfig current;
        // The file says not italic and the object says italic; Load has to combine the two so that
        // either one is enough.
        current.MesFont.Italic = true;
        current.Load(file, 3);
        QVERIFY(current.MesFont.Italic);
        QVERIFY(!current.MesFont.Bold);
        // Only the bold flag in the file changes. After the second Load, bold comes from the file
        // and italic from the object, as the stored italic flag is still off.
        TIniFile(file).WriteBool(QStringLiteral("3"), QStringLiteral("MesFontBold"), true);
        current.Load(file, 3);
        QVERIFY(current.MesFont.Bold && current.MesFont.Italic);
    }
};

// This main creates a QCoreApplication without a GUI, so the tests run with no display and must
// not create widgets.
QTEST_GUILESS_MAIN(TstRoomsAdminRules)
#include "tst_rooms_admin_rules.moc"
