#pragma once

// The microblog authorisation window of the library (uMicroblogLib.h): the service's own page in
// a browser that keeps nothing on disk (cookies, cache and history live as long as the window),
// and the local callback address it ends on. The window closes itself once the service has sent
// the browser to the callback for this window's temporary token.

#include <QDialog>

class QTcpServer;
class QTcpSocket;
class QWebEngineProfile;
class QWebEngineView;

class TMicroblogAuthWindow : public QDialog {
    Q_OBJECT
public:
    explicit TMicroblogAuthWindow(QWidget* Parent = nullptr);
    ~TMicroblogAuthWindow() override;

    // Starts serving the callback on an ephemeral port of 127.0.0.1; false when it cannot.
    bool Listen();
    // http://127.0.0.1:<port>/callback
    QString CallbackAddress() const;
    // The temporary token the callback must name.
    void SetToken(const QString& Token) { FToken = Token; }
    // Shows the service's page modally; true when the user authorised, with the verifier.
    bool Authorize(const QUrl& Page, QString& Verifier);

    QWebEngineView* View() const { return FView; }

private:
    void Serve(QTcpSocket* Socket);

    QString FToken;
    QString FVerifier;
    QWebEngineView* FView;
    QWebEngineProfile* FProfile;
    QTcpServer* FServer;
};
