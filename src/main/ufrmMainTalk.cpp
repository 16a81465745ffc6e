// The main window's side of private conversations: one window per peer, received messages
// routed into it and stored, finished picture uploads shown.

#include "link/uKestAppClient.h"
#include "link/uUserRights.h"
#include "main/uTalkRules.h"
#include "main/ufrmMain.h"
#include "main/ufrmTalk.h"
#include "platform/uWebPane.h"
#include "platform/uWindowFront.h"
#include "render/uClientFuns.h"
#include "render/uDataManage.h"
#include "render/uLocalImageUrl.h"
#include "shell/uPathInfo.h"

#include <QApplication>

TfrmTalk* TfrmMain::ShowTalkForm(const QString& UserID, bool IsUserDo) {
    if (UserID.trimmed().isEmpty())
        return nullptr;
    bool created = false;
    TfrmTalk* form = FTalkFormList.FindOrAdd(UserID, [&] {
        created = true;
        auto* talk = new TfrmTalk(*this);
        talk->SetToUserID(UserID);
        // Its activation clears its unread count.
        talk->installEventFilter(this);
        return talk;
    });
    if (IsUserDo) {
        BringToFront(form);
    } else {
        if (created)
            form->showMinimized();
        QApplication::alert(form);
    }
    return form;
}

TfrmTalk* TfrmMain::FindTalkForm(const QString& UserID) const {
    return FTalkFormList.Find(UserID);
}

void TfrmMain::RemoveTalkForm(QWidget* TalkForm) {
    auto* talk = static_cast<TfrmTalk*>(TalkForm);
    FTalkFormList.Remove(talk);
    // Its messages are not waiting any more: the next one opens a new window.
    if (talk)
        ClearUnread(TalkTarget(talk->ToUserID()));
}

// The windows keep no copy of the contact record, so ShowPeer looks it up again in the current
// list.
void TfrmMain::RefreshTalkForms() {
    for (TfrmTalk* form : FTalkFormList.Windows())
        form->ShowPeer();
}

void TfrmMain::DoRecImSendMes(const TMessageItem& MessageItem) {
    const TMeInfo& me = FAppClient->MeInfo;
    const QString peer = TalkPeerOf(MessageItem, me.UserId);
    if (peer.trimmed().isEmpty())
        return;
    const TSanitizedHtml content = RenderReceivedMessage(MessageItem.Content);
    TMessageItem shown = MessageItem;
    shown.Content = TalkDisplayContent(content.Shown, MessageItem.ImgData,
                                       LocalImageUrl(PathInfo().WaitImgFile()));
    const bool own = SameId(MessageItem.FromUser, me.UserId);
    if (!own && FOptions.IsOpenImSound)
        PlaySoundFile(PathInfo().IMMessageSoundFile());
    if (TfrmTalk* form = ShowTalkForm(peer, false)) {
        form->AddMessage(shown);
        TNotifyInput in;
        in.Kind = TNotifyKind::PrivateMessage;
        in.Own = own;
        in.WindowActive = form->isActiveWindow() && !form->isMinimized();
        in.SoundOn = FOptions.IsOpenImSound;
        in.From = MessageItem.FromNickName;
        in.FromId = MessageItem.FromUser;
        in.Html = content.Shown;
        in.Target = TalkTarget(peer);
        NotifyReceived(in, form->WebIMmes);
    }
    // The stored copy points at the uploaded pictures from the start.
    TMessageItem stored = MessageItem;
    stored.Content =
        TalkStoredContent(content.Stored, MessageItem.ImgData, FAppClient->ImageWebRoot);
    FDataManage->SaveIMMessage(stored);
}

void TfrmMain::DoIMImageUploadEnd(const QString& FromUserID, const QString& ToUserID,
                                  const QString& MD5FileName) {
    // The peer can be on either side of the upload, so both IDs are tried; FindTalkForm does not
    // open a window.
    for (const QString& id : {ToUserID, FromUserID})
        if (TfrmTalk* form = FindTalkForm(id))
            form->LoadCustomImage(MD5FileName);
}

// Shown where the message would have been: in the peer's conversation, opened if need be.
void TfrmMain::DoImUndelivered(int Code, const QString& ToUserID, const QString& Content) {
    if (TfrmTalk* form = ShowTalkForm(ToUserID, false))
        form->AddUndelivered(Code, RenderReceivedMessage(Content).Shown);
}
