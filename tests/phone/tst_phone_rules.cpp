// The compose window's rules without a display: the signature and the length it leaves, masking
// by user type, the recipient list with duplicates and imports, the checks before sending, the
// picker's rows and the reply window's texts.

#include "link/uKestAppClient.h"
#include "phone/uPhoneMesRules.h"
#include "shell/uGbk.h"
#include "shell/uPathInfo.h"

#include <QTemporaryDir>
#include <QtTest>

// The tests call the rules directly, without windows or a server. Several come in pairs, where the
// _data function supplies the rows for the test of the same name.
class TstPhoneRules : public QObject {
    Q_OBJECT
private slots:
    void signatureLength_data();
    void signatureLength();
    void texts();
    void masking_data();
    void masking();
    void recipients();
    void importedLists_data();
    void importedLists();
    void sendChecks_data();
    void sendChecks();
    void pickerRows();
    void replyTexts();
};

// Message and signature share 70 characters. "A[1001]:" takes 8 and leaves 62; "客服小林[kf01]:" takes
// 4+1+4+2 = 11 and leaves 59, as a Chinese character counts as one.
void TstPhoneRules::signatureLength_data() {
    QTest::addColumn<QString>("nick");
    QTest::addColumn<QString>("id");
    QTest::addColumn<int>("max");
    QTest::newRow("A, 1001") << "A"
                             << "1001" << 62;
    QTest::newRow("Chinese counts one each") << "客服小林"
                                             << "kf01" << 59;
    // The signature alone has 70+1+2+2 = 75 characters. The result stops at 0 and does not become
    // -5.
    QTest::newRow("nothing left") << QString(70, QChar('x')) << "id" << 0;
}

void TstPhoneRules::signatureLength() {
    QFETCH(QString, nick);
    QFETCH(QString, id);
    QFETCH(int, max);
    TMeInfo me;
    me.NickName = nick;
    me.UserId = id;
    QCOMPARE(PhoneSignature(me), nick + "[" + id + "]:");
    QCOMPARE(PhoneContentMaxLength(me), max);
}

void TstPhoneRules::texts() {
    QCOMPARE(PhoneLimitText(62),
             QStringLiteral("短信消息总长度最多允许62个字符！无论是汉字,英文或标点符号，都按1个字符"
                            "处理。"));
    QCOMPARE(PhoneTypedText(5), QStringLiteral("当前已输入5个字符！"));
    QCOMPARE(PhoneBalanceText(98), QStringLiteral("可用短信余额：98"));
    // With no recipients the caption has no counter at all, not a counter of 0.
    QCOMPARE(PhoneRecipientsCaption(0), QStringLiteral("接收者"));
    QCOMPARE(PhoneRecipientsCaption(2), QStringLiteral("接收者<当前有2个接收者>"));
}

// User types 3 and 99 see full numbers, 2 and 4 a masked form: the first four characters followed
// by seven stars.
void TstPhoneRules::masking_data() {
    QTest::addColumn<int>("ownType");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("shown");
    QTest::newRow("customer service") << 3 << "13900000001"
                                      << "13900000001";
    QTest::newRow("administrator") << 99 << "13900000001"
                                   << "13900000001";
    QTest::newRow("expert") << 2 << "13900000001"
                            << "1390*******";
    QTest::newRow("adviser") << 4 << "13900000001"
                             << "1390*******";
    // The number of stars is fixed, so a short number keeps its digits and the result says nothing
    // about its length.
    QTest::newRow("short number") << 2 << "110"
                                  << "110*******";
    // An empty number stays empty and gets no stars.
    QTest::newRow("no number") << 2 << ""
                               << "";
}

void TstPhoneRules::masking() {
    QFETCH(int, ownType);
    QFETCH(QString, number);
    QFETCH(QString, shown);
    QCOMPARE(ShownPhoneNum(number, ownType), shown);
    // The list is given the type of the user who looks at it, not that of the contacts, and masks
    // with the same rule as ShownPhoneNum.
    TPhoneRecipients list(ownType);
    QVERIFY(list.AddItem(QStringLiteral("张三"), number));
    QCOMPARE(list.At(0).Shown, shown);
    QCOMPARE(list.At(0).PhoneNum, number); // what is sent is always the full number
}

void TstPhoneRules::recipients() {
    TPhoneRecipients list(2);
    QVERIFY(list.AddItem(QStringLiteral("张三"), QStringLiteral("13900000001")));
    // The number decides what a duplicate is; a different name does not help.
    QVERIFY(!list.AddItem(QStringLiteral("张三二"), QStringLiteral("13900000001")));
    // A blank name is refused although the number is new.
    QVERIFY(!list.AddItem(QStringLiteral("  "), QStringLiteral("13900000002")));
    // A contact without a number is accepted once. The next one is refused, as the empty number is
    // by then in the list.
    QVERIFY(list.AddItem(QStringLiteral("无号码"), QString()));
    QVERIFY(!list.AddItem(QStringLiteral("也无号码"), QString()));
    QVERIFY(list.AddItem(QStringLiteral("李四"), QStringLiteral("13900000002")));
    QVERIFY(list.AddItem(QStringLiteral("王五"), QStringLiteral("13900000003")));
    QCOMPARE(list.Count(), 4);
    QVERIFY(list.ItemExists(QStringLiteral("13900000002")));
    // Count includes the entry without a number, but this text leaves it out, so four entries give
    // three numbers.
    QCOMPARE(list.ToPhoneList(), QStringLiteral("13900000001,13900000002,13900000003"));
    // The indexes refer to the list as it was before the call. They may be unsorted, repeated or
    // too large: 3 and 0 go, the second 3 takes nothing further, and 9 is ignored. The entry
    // without a number and one other remain.
    list.Remove({3, 0, 3, 9});
    QCOMPARE(list.ToPhoneList(), QStringLiteral("13900000002"));
    QCOMPARE(list.Count(), 2);
    list.Clear();
    QCOMPARE(list.Count(), 0);
}

void TstPhoneRules::importedLists_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("phoneList");
    // Lines are trimmed and blank ones dropped, but an import does not apply the duplicate rule of
    // AddItem.
    QTest::newRow("repeats stay, blanks go, CR LF")
        << QByteArray("13900000001\r\n\r\n 13900000002 \r\n13900000001\r\n   \r\n")
        << "13900000001,13900000002,13900000001";
    // The literal is split on purpose: written in one piece, the digits of the number would be
    // read as part of the hex escape \xBF.
    QTest::newRow("UTF-8 mark") << QByteArray("\xEF\xBB\xBF"
                                              "13900000001\n13900000002")
                                << "13900000001,13900000002";
    QTest::newRow("empty file") << QByteArray() << "";
    // GBK bytes without a mark come out as the right characters. The line is kept as it is, with
    // no check that it holds only digits.
    QTest::newRow("system code page") << gbk::Encode(u"号码13900000001\n") << "号码13900000001";
}

void TstPhoneRules::importedLists() {
    QFETCH(QByteArray, file);
    QFETCH(QString, phoneList);
    // User type 2 would see masked numbers for added contacts, so the unmasked ones checked below
    // are due to the import.
    TPhoneRecipients list(2);
    // This entry must be gone afterwards, which shows that an import replaces the list, even when
    // the file is empty.
    QVERIFY(list.AddItem(QStringLiteral("张三"), QStringLiteral("13900000009")));
    list.Import(PhoneListLines(file));
    QCOMPARE(list.ToPhoneList(), phoneList);
    for (int i = 0; i < list.Count(); ++i) {
        QCOMPARE(list.At(i).NickName, QStringLiteral("***"));
        QCOMPARE(list.At(i).Shown, list.At(i).PhoneNum); // imported numbers are not masked
    }
}

// Each recipient costs one message, so a balance equal to the number of recipients is still
// enough.
void TstPhoneRules::sendChecks_data() {
    QTest::addColumn<QString>("memo");
    QTest::addColumn<int>("recipients");
    QTest::addColumn<int>("balance");
    QTest::addColumn<int>("check");
    // The enum values travel through the table as int, and sendChecks converts its result the same
    // way.
    const int ok = int(TPhoneSendCheck::Ok);
    const int over = int(TPhoneSendCheck::OverBalance);
    QTest::newRow("3 for 3") << "hi" << 3 << 3 << ok;
    QTest::newRow("4 for 3") << "hi" << 4 << 3 << over;
    QTest::newRow("none left") << "hi" << 1 << 0 << over;
    QTest::newRow("blank memo") << " \n " << 1 << 5 << int(TPhoneSendCheck::EmptyContent);
    QTest::newRow("no recipient") << "hi" << 0 << 5 << int(TPhoneSendCheck::NoRecipient);
}

void TstPhoneRules::sendChecks() {
    QFETCH(QString, memo);
    QFETCH(int, recipients);
    QFETCH(int, balance);
    QFETCH(int, check);
    TPhoneRecipients list(3);
    // The numbers have to differ, because AddItem would drop repeats and the list would be shorter
    // than the row says.
    for (int i = 0; i < recipients; ++i)
        list.AddItem(QStringLiteral("u%1").arg(i), QStringLiteral("1390000000%1").arg(i));
    QCOMPARE(int(CheckPhoneSend(memo, list, balance)), check);
}

void TstPhoneRules::pickerRows() {
    QCOMPARE(PhoneSendCheckText(TPhoneSendCheck::NoRecipient),
             QStringLiteral("请选择消息接收用户！"));
    QCOMPARE(PhoneSendCheckText(TPhoneSendCheck::OverBalance),
             QStringLiteral("您发送的短信条数超过了您的所剩额度！"));
    // There is no text for an empty memo; the compose window reacts to it without a message box.
    QCOMPARE(PhoneSendCheckText(TPhoneSendCheck::EmptyContent), QString());

    QTemporaryDir bin;
    // Set before the client is created. The folder is declared first and therefore outlives the
    // client.
    SetPathInfoBinPath(bin.path());
    TKestAppClient client;
    const auto add = [&](const char* id, int type, const char* number) {
        auto info = std::make_unique<TMeInfo>();
        info->UserId = QString::fromLatin1(id);
        info->NickName = QStringLiteral("昵称") + info->UserId;
        info->UserType = type;
        info->PhoneNum = QString::fromLatin1(number);
        // The client takes over the ownership, so info is empty after this call.
        client.AddFriendInfo(std::move(info));
    };
    add("kh01", 1, "13900000001");
    add("admin", 99, "13800000000");
    add("zj01", 2, "13800000003");
    add("gw01", 4, "13800000002");
    TPhoneRecipients list(3);
    // The same number as zj01 under another name: the picker compares numbers, not names.
    list.AddItem(QStringLiteral("王专家"), QStringLiteral("13800000003"));
    const QList<TPhonePickRow> rows = PhonePickRows(client, list);
    // Of four contacts the administrator drops out by type and zj01 because the number is already
    // chosen. The other two keep the order in which they were added.
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[0].UserId, QStringLiteral("kh01"));
    QCOMPARE(rows[0].NickName, QStringLiteral("昵称kh01"));
    QCOMPARE(rows[1].PhoneNum, QStringLiteral("13800000002"));

    const TPhoneMesItem item =
        BuildPhoneMes(QStringLiteral("  你好 \n"), list, QDateTime({2024, 3, 5}, {9, 8, 7}), false);
    QCOMPARE(item.ToUserList, QStringLiteral("13800000003"));
    // The content is trimmed but has no signature yet; BuildPhoneMes does not add one.
    QCOMPARE(item.Content, QStringLiteral("你好"));
    // Year to second in 14 digits with leading zeros, so 9:08:07 becomes 090807.
    QCOMPARE(item.SendDate, QStringLiteral("20240305090807"));
    QVERIFY(!item.IsOnTime);
}

void TstPhoneRules::replyTexts() {
    TPhoneMesItem item;
    item.FromUser = QStringLiteral("kh01");
    item.FromNickName = QStringLiteral("客户张三");
    item.PhoneNum = QStringLiteral("13900000001");
    // The window shows name and id together, while a reply is addressed with the name alone.
    QCOMPARE(RecPhoneFromText(item), QStringLiteral("客户张三[kh01]"));
    QCOMPARE(RecPhoneReplyName(item), QStringLiteral("客户张三"));
    // A phone that belongs to no account is named, and answered, by its number.
    item.FromUser.clear();
    item.FromNickName.clear();
    QCOMPARE(RecPhoneFromText(item), QStringLiteral("13900000001"));
    QCOMPARE(RecPhoneReplyName(item), QStringLiteral("13900000001"));
}

QTEST_GUILESS_MAIN(TstPhoneRules)
#include "tst_phone_rules.moc"
