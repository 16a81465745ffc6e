#pragma once

// Hands the application client's file-share answers to the file share windows. The server
// answers each connection's requests in order, so an answer goes to the window that sent the
// oldest open request of its kind (matched by file id where the answer carries one); an answer
// nobody is waiting for goes to the most recently opened window. The router is the client's
// handler of the six file-share events while any window is attached.

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <deque>
#include <vector>

class TKestAppClient;

class TFileShareRouter : public QObject {
    Q_OBJECT
public:
    // What a file share window receives.
    class TReceiver {
    public:
        virtual ~TReceiver() = default;
        virtual void DoGetFileList(bool IsOk, const QString& FileList) = 0;
        virtual void DoAddFileShare(bool IsOk, int ID) = 0;
        virtual void DoFileUpEnd(int ID) = 0;
        virtual void DoEditFileShare(bool IsOk, const QString& FileInfo) = 0;
        virtual void DoDelFileShare(bool IsOk, int ID) = 0;
        virtual void DoShareFileLink(bool IsOk, int ID, const QString& URL,
                                     const QString& ErrorInfo) = 0;
    };

    // A request nobody answered within this long no longer holds its place.
    static constexpr int RequestLifetimeMs = 60000;

    // The client's router, made on first use (a child of the client).
    static TFileShareRouter& Of(TKestAppClient& Client);

    void Attach(TReceiver* Receiver);
    // Also drops its open requests; the client's handlers are cleared with the last receiver.
    void Detach(TReceiver* Receiver);
    // `Receiver` has sent a request answered by `Code`; `FileID` when the answer will carry it.
    void Expect(TReceiver* Receiver, int Code, int FileID = -1);

private:
    explicit TFileShareRouter(TKestAppClient& Client);
    void InstallHandlers();
    TReceiver* Take(int Code, int FileID);

    struct TRequest {
        TReceiver* Receiver;
        int Code;
        int FileID;
        QElapsedTimer Age;
    };
    TKestAppClient& FClient;
    std::vector<TReceiver*> FReceivers; // oldest first
    std::deque<TRequest> FRequests;
};
