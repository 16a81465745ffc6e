/*
 * Shows a service's page in a modal browser window and waits for it to lead to a small HTTP server
 * on the loopback address. Listen must come before CallbackAddress, which needs the port, and
 * SetToken before the callback arrives, since without a token none is accepted. Authorize runs the
 * dialog's loop; within it Serve reads the browser's request, stores the verifier and ends the
 * dialog.
 */
#include "platform/uMicroblogAuth.h"

#include "link/uOAuth1.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

namespace {

// Limits what is kept for one connection while its headers are still incomplete.
constexpr int MaxRequestBytes = 8192;

QByteArray Answer(const char* Status, const QString& Text) {
    const QByteArray body = "<html><head><meta charset=\"utf-8\"></head><body style=\"font-family:"
                            "sans-serif\"><p>" +
                            Text.toHtmlEscaped().toUtf8() + "</p></body></html>";
    // Content-Length counts the bytes of the UTF-8 body, not its characters.
    return QByteArray("HTTP/1.1 ") + Status +
           "\r\nContent-Type: text/html; charset=utf-8\r\nConnection: close\r\nContent-Length: " +
           QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

} // namespace

TMicroblogAuthWindow::TMicroblogAuthWindow(QWidget* Parent)
    : QDialog(Parent) {
    setObjectName(QStringLiteral("frmMicroblogAuth"));
    setWindowTitle(QStringLiteral("授权微博"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    FView = new QWebEngineView(this);
    // A profile without a storage name keeps nothing on disk.
    FProfile = new QWebEngineProfile(this);
    // The page is the view's child, so deleting the view in the destructor deletes the page too.
    FView->setPage(new QWebEnginePage(FProfile, FView));
    layout->addWidget(FView);
    FServer = new QTcpServer(this);
    connect(FServer, &QTcpServer::newConnection, this, [this] {
        // One signal may stand for several waiting connections.
        while (QTcpSocket* socket = FServer->nextPendingConnection()) {
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { Serve(socket); });
        }
    });
    resize(820, 620);
}

TMicroblogAuthWindow::~TMicroblogAuthWindow() {
    // The page goes before its profile.
    delete FView;
}

bool TMicroblogAuthWindow::Listen() {
    // Port 0 lets the system pick a free one.
    return FServer->listen(QHostAddress::LocalHost, 0);
}

QString TMicroblogAuthWindow::CallbackAddress() const {
    return QStringLiteral("http://127.0.0.1:%1/callback").arg(FServer->serverPort());
}

bool TMicroblogAuthWindow::Authorize(const QUrl& Page, QString& Verifier) {
    FVerifier.clear();
    FView->load(Page);
    if (exec() != QDialog::Accepted)
        return false;
    Verifier = FVerifier;
    return true;
}

void TMicroblogAuthWindow::Serve(QTcpSocket* Socket) {
    // A request can arrive in pieces; what has come so far waits in the socket's property until
    // the blank line that ends the headers.
    QByteArray request = Socket->property("request").toByteArray() + Socket->readAll();
    if (request.size() > MaxRequestBytes) {
        Socket->abort();
        return;
    }
    if (!request.contains("\r\n\r\n")) {
        Socket->setProperty("request", request);
        return;
    }
    // "GET /callback?oauth_token=a&oauth_verifier=b HTTP/1.1" splits into three parts, the second
    // being the target. value() gives an empty array where a malformed line has fewer.
    const QList<QByteArray> line = request.left(request.indexOf("\r\n")).split(' ');
    const QByteArray target = line.value(1);
    const int query = target.indexOf('?');
    const QByteArray path = query < 0 ? target : target.left(query);
    const oauth1::TParams params =
        query < 0 ? oauth1::TParams() : oauth1::ParseForm(target.mid(query + 1));
    const bool ours = line.value(0) == "GET" && path == "/callback" &&
                      oauth1::Value(params, "oauth_token") == FToken && !FToken.isEmpty();
    // Other requests, such as a browser's for a site icon, get a 404 and leave the window open.
    if (!ours) {
        Socket->write(Answer("404 Not Found", QStringLiteral("没有这个页面。")));
        Socket->disconnectFromHost();
        return;
    }
    FVerifier = oauth1::Value(params, "oauth_verifier");
    // The right token without a verifier counts as a refusal and closes the window as rejected.
    const bool granted = !FVerifier.isEmpty();
    Socket->write(Answer("200 OK", granted ? QStringLiteral("授权完成。")
                                           : QStringLiteral("授权没有完成。")));
    Socket->disconnectFromHost();
    done(granted ? QDialog::Accepted : QDialog::Rejected);
}
