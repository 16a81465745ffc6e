/*
 * Passes the client's six file-share events to the receivers that asked for them. A receiver
 * attaches, then calls Expect for each request it sends; the installed handlers call Take, which
 * removes the oldest matching entry from FRequests and returns its receiver. Both lists hold plain
 * pointers that the router does not own, so a receiver must detach before it is destroyed.
 */
#include "files/uFileShareRouter.h"

#include "files/uFileShareRules.h"
#include "link/uKestAppClient.h"
#include "link/uProtocolConstant.h"

#include <algorithm>

namespace pc = protocol;

TFileShareRouter& TFileShareRouter::Of(TKestAppClient& Client) {
    // An empty name matches any child, so the type alone finds the router; the parent set in the
    // constructor is what lets the next call find it again.
    if (auto* router = Client.findChild<TFileShareRouter*>(QString(), Qt::FindDirectChildrenOnly))
        return *router;
    return *new TFileShareRouter(Client);
}

TFileShareRouter::TFileShareRouter(TKestAppClient& Client)
    : QObject(&Client)
    , FClient(Client) {}

// Attaching twice keeps one entry in its old place, so it does not make the receiver the most
// recent one.
void TFileShareRouter::Attach(TReceiver* Receiver) {
    if (std::find(FReceivers.begin(), FReceivers.end(), Receiver) == FReceivers.end())
        FReceivers.push_back(Receiver);
    InstallHandlers();
}

void TFileShareRouter::Detach(TReceiver* Receiver) {
    FReceivers.erase(std::remove(FReceivers.begin(), FReceivers.end(), Receiver), FReceivers.end());
    // Open requests must go too, or Take could return a pointer to a destroyed receiver.
    FRequests.erase(std::remove_if(FRequests.begin(), FRequests.end(),
                                   [&](const TRequest& r) { return r.Receiver == Receiver; }),
                    FRequests.end());
    if (!FReceivers.empty())
        return;
    FClient.OnGetFileList = nullptr;
    FClient.OnAddFileShare = nullptr;
    FClient.OnFileUpEnd = nullptr;
    FClient.OnEditFileShare = nullptr;
    FClient.OnDelFileShare = nullptr;
    FClient.OnShareFileLink = nullptr;
}

// Call it in the order in which the requests are sent: Take treats the front of the queue as the
// oldest.
void TFileShareRouter::Expect(TReceiver* Receiver, int Code, int FileID) {
    TRequest request{Receiver, Code, FileID, {}};
    request.Age.start();
    FRequests.push_back(request);
}

// Expired entries are dropped first so that they cannot claim a later answer. With delete requests
// open for file 7 from A and file 9 from B, an answer for 9 passes over A's and goes to B; a
// negative id on either side matches any file. Without a match the last attached receiver is used,
// or null if there is none.
TFileShareRouter::TReceiver* TFileShareRouter::Take(int Code, int FileID) {
    FRequests.erase(
        std::remove_if(FRequests.begin(), FRequests.end(),
                       [](const TRequest& r) { return r.Age.hasExpired(RequestLifetimeMs); }),
        FRequests.end());
    const auto it = std::find_if(FRequests.begin(), FRequests.end(), [&](const TRequest& r) {
        return r.Code == Code && (r.FileID < 0 || FileID < 0 || r.FileID == FileID);
    });
    if (it != FRequests.end()) {
        TReceiver* receiver = it->Receiver;
        FRequests.erase(it);
        return receiver;
    }
    return FReceivers.empty() ? nullptr : FReceivers.back();
}

void TFileShareRouter::InstallHandlers() {
    FClient.OnGetFileList = [this](QObject*, bool IsOk, const QString& FileList) {
        if (TReceiver* r = Take(pc::SHARE_FILE_LIST, -1))
            r->DoGetFileList(IsOk, FileList);
    };
    FClient.OnAddFileShare = [this](QObject*, bool IsOk, int ID) {
        if (TReceiver* r = Take(pc::ADD_FILE_SHARE, -1))
            r->DoAddFileShare(IsOk, ID);
    };
    FClient.OnFileUpEnd = [this](QObject*, int ID) {
        if (TReceiver* r = Take(pc::FILE_UP_END, ID))
            r->DoFileUpEnd(ID);
    };
    FClient.OnEditFileShare = [this](QObject*, bool IsOk, const QString& FileInfo) {
        // A text that cannot be parsed gives -1 and so goes to the oldest edit request, whatever
        // its file; the receiver still gets the text as it came.
        const std::optional<TFileInfo> info = ParseFileInfo(FileInfo);
        if (TReceiver* r = Take(pc::EDIT_FILE_SHARE, info ? info->FileId : -1))
            r->DoEditFileShare(IsOk, FileInfo);
    };
    FClient.OnDelFileShare = [this](QObject*, bool IsOk, int ID) {
        if (TReceiver* r = Take(pc::DEL_FILE_SHARE, ID))
            r->DoDelFileShare(IsOk, ID);
    };
    FClient.OnShareFileLink = [this](QObject*, bool IsOk, int ID, const QString& URL,
                                     const QString& ErrorInfo) {
        if (TReceiver* r = Take(pc::SHARE_FILE_LINK, ID))
            r->DoShareFileLink(IsOk, ID, URL, ErrorInfo);
    };
}
