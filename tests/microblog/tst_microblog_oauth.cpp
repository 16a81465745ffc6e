// OAuth 1.0a signing against the published examples of RFC 5849 (and of the OAuth Core 1.0
// appendix it grew from), the parameter normalisation of RFC 5849 3.4.1, and the header a request
// carries.

#include "link/uOAuth1.h"

#include <QtTest>

using namespace oauth1;

// Checks the signing helpers from the inside out: parameters are parsed into a list, the list and
// address become a base string, and the base string is signed with two secrets. Published examples
// pin the result down to the signature, and the normalisation test shows the base string itself,
// where a wrong signature would tell nothing. The last test takes a finished header apart and
// signs it again, as a receiver would. No request is sent, and the slots share no state.
class TstMicroblogOAuth : public QObject {
    Q_OBJECT
private slots:
    void publishedSignatures_data();
    void publishedSignatures();
    void baseStringNormalisation();
    void encodingAndForms();
    void headerCarriesAVerifiableSignature();
};

// Parameters are written as form text, percent-encoded where needed, since the test passes them
// through ParseForm.
void TstMicroblogOAuth::publishedSignatures_data() {
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("tokenSecret");
    QTest::addColumn<QString>("params");
    QTest::addColumn<QString>("signature");
    // The file and size values stand only in the address, so the signature can match only if the
    // query is signed along with the oauth parameters.
    QTest::newRow("core 1.0 appendix")
        << QByteArray("GET") << "http://photos.example.net/photos?file=vacation.jpg&size=original"
        << "pfkkdhi9sl3r4s00"
        << "oauth_consumer_key=dpf43f3p2l4k3l03&oauth_token=nnpp935s01sl7vtp&"
           "oauth_signature_method=HMAC-SHA1&oauth_timestamp=1191242096&"
           "oauth_nonce=kllo9940pd9333jh&oauth_version=1.0"
        << "tR3+Ty81lMeYAr/Fid0kMTYa/WM=";
    // No token exists yet, so the token secret is empty. HMAC-SHA1 signing still keeps the
    // separator, which makes the key "kd24iq12o263ja94&".
    QTest::newRow("rfc 5849 1.2 temporary credentials")
        << QByteArray("POST") << "https://photos.example.net/initiate"
        << ""
        << "oauth_consumer_key=dpf43f3p2l4k3l03&oauth_signature_method=HMAC-SHA1&"
           "oauth_timestamp=137131200&oauth_nonce=wIjqoS&"
           "oauth_callback=http%3A%2F%2Fprinter.example.com%2Fready"
        << "74KNZJeDHnMBp0EMJ9ZHt/XKycU=";
    // Address and token are those of the first row, but there is no oauth_version: a version that
    // wasn't sent must not be signed.
    QTest::newRow("rfc 5849 1.2 protected resource")
        << QByteArray("GET") << "http://photos.example.net/photos?file=vacation.jpg&size=original"
        << "pfkkdhi9sl3r4s00"
        << "oauth_consumer_key=dpf43f3p2l4k3l03&oauth_token=nnpp935s01sl7vtp&"
           "oauth_signature_method=HMAC-SHA1&oauth_timestamp=137131202&oauth_nonce=chapoH"
        << "MdpQcU8iPSUjWoN/UDMsK2sui9I=";
}

void TstMicroblogOAuth::publishedSignatures() {
    QFETCH(QByteArray, method);
    QFETCH(QString, url);
    QFETCH(QString, tokenSecret);
    QFETCH(QString, params);
    QFETCH(QString, signature);
    // ParseForm undoes one level of encoding first. Without that the callback address would be
    // encoded once too often in the base string.
    const QByteArray base = BaseString(method, QUrl(url), ParseForm(params.toUtf8()));
    // The published examples share this consumer secret, so only the token secret is a column.
    QCOMPARE(Sign(base, QStringLiteral("kd24iq12o263ja94"), tokenSecret), signature);
}

void TstMicroblogOAuth::baseStringNormalisation() {
    // RFC 5849 3.4.1.1: encoded query names and values, a form body with "+" and a blank value,
    // repeated names sorted by value, an upper-case host and the default port dropped.
    const TParams params =
        ParseForm("c2&a3=2+q") + TParams{{"oauth_consumer_key", "9djdj82h48djs9d2"},
                                         {"oauth_token", "kkg2d1bg8f75shh5"},
                                         {"oauth_signature_method", "HMAC-SHA1"},
                                         {"oauth_timestamp", "137131201"},
                                         {"oauth_nonce", "7d8f3e4a"}};
    // fromEncoded takes the text as already encoded. The value of b5, %3D%253D, decodes to "=%3D",
    // is encoded again as a parameter and once more within the base string, giving %253D%25253D.
    const QUrl url =
        QUrl::fromEncoded("http://EXAMPLE.COM:80/request?b5=%3D%253D&a3=a&c%40=&a2=r%20b");
    // The method is given in lower case and must come out as POST. The plus in "2+q" is a blank
    // and becomes %2520, and a3=2 q sorts before a3=a although it comes from the body.
    QCOMPARE(BaseString("post", url, params),
             QByteArray("POST&http%3A%2F%2Fexample.com%2Frequest&a2%3Dr%2520b%26a3%3D2%2520q"
                        "%26a3%3Da%26b5%3D%253D%25253D%26c%2540%3D%26c2%3D%26oauth_consumer_"
                        "key%3D9djdj82h48djs9d2%26oauth_nonce%3D7d8f3e4a%26oauth_signature_"
                        "method%3DHMAC-SHA1%26oauth_timestamp%3D137131201%26oauth_token%3Dkkk"
                        "9d7dh3k39sjv7"));
    // Another port stays, and so does https's own being dropped.
    QVERIFY(BaseString("GET", QUrl("http://a.test:8080/x"), {})
                .startsWith("GET&http%3A%2F%2Fa.test%3A8080%2Fx&"));
    // The address has no path, so the base string must supply "/". The closing & shows that
    // nothing else follows it.
    QVERIFY(BaseString("GET", QUrl("https://a.test:443"), {})
                .startsWith("GET&https%3A%2F%2Fa.test%2F&"));
}

void TstMicroblogOAuth::encodingAndForms() {
    QCOMPARE(Encode(QStringLiteral("Ladies + Gentlemen")), QByteArray("Ladies%20%2B%20Gentlemen"));
    // Only letters, digits and - . _ ~ stay plain. Many encoders leave !*'() alone, which would
    // give a signature the service can't reproduce.
    QCOMPARE(Encode(QStringLiteral("-._~!*'()")), QByteArray("-._~%21%2A%27%28%29"));
    // Encoding works on UTF-8 bytes, three for each of these characters.
    QCOMPARE(Encode(QStringLiteral("盘中")), QByteArray("%E7%9B%98%E4%B8%AD"));
    const TParams form{{"status", "#每日行情#【Vornex】1+1 & a=b"}, {"empty", ""}};
    // The status holds #, +, & and =, which would cut or change the value if FormText left them
    // plain.
    QCOMPARE(ParseForm(FormText(form)), form);
    // The empty piece between && is dropped, b without an equals sign gets an empty value, and
    // %2B+x becomes "+ x": an encoded plus stays a plus, a bare one is a blank.
    QCOMPARE(ParseForm("a=1&&b&c=%2B+x"), (TParams{{"a", "1"}, {"b", ""}, {"c", "+ x"}}));
    QCOMPARE(Value(form, "status"), form[0].second);
    // A missing name gives an empty string, which a caller can't tell from a parameter with an
    // empty value.
    QCOMPARE(Value(form, "missing"), QString());
    const QString nonce = NewNonce();
    QCOMPARE(nonce.size(), 32);
    // Two calls in a row must differ, as a service may refuse a repeated nonce.
    QVERIFY(nonce != NewNonce());
}

void TstMicroblogOAuth::headerCarriesAVerifiableSignature() {
    // The secrets contain a blank and an ampersand. OAuth 1.0a encodes both secrets before joining
    // them with &, so such characters can't blur the border between them.
    const TCredentials keys{"key", "sec ret", "tok", "tok&secret"};
    const QUrl url("http://127.0.0.1:9/statuses/update");
    const TParams body{{"status", "你好 world"}};
    const TParams extra{{"oauth_verifier", "v/1"}};
    // Nonce and time are passed in rather than generated, which lets the test know what the header
    // must hold.
    const QByteArray header = AuthorizationHeader("POST", url, keys, extra, body, "n1", 1700000000);
    QVERIFY(header.startsWith("OAuth "));
    // What a service does: split the header, drop the signature, sign the rest with the body.
    TParams oauth;
    QString signature;
    // Skips the six characters of "OAuth ". Splitting at commas works because a comma within a
    // value is percent-encoded.
    for (const QByteArray& item : header.mid(6).split(',')) {
        const QByteArray pair = item.trimmed();
        const int eq = pair.indexOf('=');
        QVERIFY(pair.mid(eq + 1).startsWith('"') && pair.endsWith('"'));
        const QString name = QString::fromUtf8(QByteArray::fromPercentEncoding(pair.left(eq)));
        // Skips the equals sign and opening quote, then drops the closing quote: "v%2F1" in quotes
        // becomes v/1.
        const QString value =
            QString::fromUtf8(QByteArray::fromPercentEncoding(pair.mid(eq + 2).chopped(1)));
        // A signature can't cover itself, so it is kept aside and stays out of the list to be
        // signed.
        if (name == QLatin1String("oauth_signature"))
            signature = value;
        else
            oauth.append({name, value});
    }
    QCOMPARE(Value(oauth, "oauth_token"), QStringLiteral("tok"));
    QCOMPARE(Value(oauth, "oauth_verifier"), QStringLiteral("v/1"));
    QCOMPARE(Value(oauth, "oauth_timestamp"), QStringLiteral("1700000000"));
    QCOMPARE(Value(oauth, "oauth_signature_method"), QStringLiteral("HMAC-SHA1"));
    // The status is part of the signed text though the header doesn't carry it. Appending the body
    // after the oauth values is fine, as the base string sorts them.
    QCOMPARE(signature, Sign(BaseString("POST", url, oauth + body), "sec ret", "tok&secret"));
    // The same text with another token secret must give another signature, which shows that the
    // secret takes part.
    QVERIFY(signature != Sign(BaseString("POST", url, oauth + body), "sec ret", "other"));
    // Temporary credentials carry no token at all.
    QVERIFY(!AuthorizationHeader("POST", url, {"key", "s", "", ""}, {}, {}, "n", 1)
                 .contains("oauth_token"));
}

QTEST_GUILESS_MAIN(TstMicroblogOAuth)
#include "tst_microblog_oauth.moc"
