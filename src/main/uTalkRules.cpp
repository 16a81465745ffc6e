/*
 * Checks and builds outgoing private messages, prepares received ones for the window and the
 * store, and supplies the conversation's texts. For sending, CheckSend names the reason for a
 * refusal and SendRefusalText words it, while BuildTalkMessage fills the message and gets its
 * picture list from BuildPictureList. For receiving, TalkDisplayContent and TalkStoredContent
 * share ReplacePictures and differ only in the picture address they supply. No state is kept
 * between calls.
 */
#include "main/uTalkRules.h"

#include "compose/uImageList.h"
#include "link/uProtocolConstant.h"
#include "link/uTransferNames.h"
#include "link/uUserRights.h"
#include "link/uWireJson.h"
#include "render/uClientFuns.h"
#include "shell/KestLogUnit.h"

#include <QJsonArray>

// Takes external linkage from the extern declaration in the header; a const pointer would
// otherwise be local to this file. SendRefusalText reads the bytes as UTF-8, so the literal has to
// be compiled as UTF-8.
const char* const VipOnlyText = "此功能为VIP专享，请联系您的财富顾问或咨询Vornex客服！";

// The VIP flag lifts the limit for every peer type; without it, NeedsVipToReach decides from the
// two user types.
bool NeedsVipFor(const TMeInfo& Me, int PeerType) {
    return !Me.IBTeach && NeedsVipToReach(Me.UserType, PeerType);
}

// The first matching reason wins. A user who needs VIP for the peer gets VipOnly even when the box
// is empty or the peer is offline, and empty text is reported before an offline peer. A null Peer
// skips the VIP test and ends as EmptyText or PeerOffline.
TSendRefusal CheckSend(const TMeInfo& Me, const TMeInfo* Peer, const QString& Text) {
    if (Peer && NeedsVipFor(Me, Peer->UserType))
        return TSendRefusal::VipOnly;
    if (Text.trimmed().isEmpty())
        return TSendRefusal::EmptyText;
    // Also stops a null Peer here; the test below dereferences it.
    if (!Peer || !Peer->IsOnline)
        return TSendRefusal::PeerOffline;
    if (Me.UserType == usertype::Customer && Peer->NoDisturb)
        return TSendRefusal::NoDisturb;
    return TSendRefusal::None;
}

QString SendRefusalText(TSendRefusal Refusal) {
    switch (Refusal) {
    case TSendRefusal::VipOnly:
        return QString::fromUtf8(VipOnlyText);
    case TSendRefusal::PeerOffline:
        return QStringLiteral("该用户不在线不能对其发送即时消息，请选择发送短信功能！");
    case TSendRefusal::NoDisturb:
        return QStringLiteral("该用户设置了免打扰功能,暂时无法对其发送消息！");
    default:
        return QString();
    }
}

QString BuildPictureList(const QList<TImageItem>& Pictures, const QString& Text,
                         QList<TPictureUpload>* Uploads) {
    // The same rule as a room message's pictures.
    TImageList list;
    for (const TImageItem& picture : Pictures)
        list.Add(picture);
    // The callback receives the save name and local file of a picture to upload. Uploads may be
    // null when only the list text is wanted; otherwise entries are appended to what it already
    // holds.
    return list.BuildImageData(Text, [Uploads](const QString& SaveName, const QString& ImgFile) {
        if (Uploads)
            Uploads->append({SaveName, ImgFile});
    });
}

TMessageItem BuildTalkMessage(const TMeInfo& Me, const TMeInfo& Peer, const QString& Text,
                              const QString& FontString, const QList<TImageItem>& Pictures,
                              QList<TPictureUpload>* Uploads) {
    TMessageItem item;
    item.Deptid = Peer.Deptid;
    item.FromUser = Me.UserId;
    item.FromUserType = Me.UserType;
    item.FromNickName = Me.NickName;
    item.ToUser = Peer.UserId;
    item.TouserType = Peer.UserType;
    // Typed line breaks travel as the sender's platform writes them: CR LF.
    QString text = Text.trimmed();
    // Existing CR LF pairs are first reduced to LF. Without this step the next line would turn
    // "\r\n" into "\r\r\n".
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    item.Content = EncodeMesText(text, true);
    item.FontString = FontString;
    // Picture markup is looked for in the text as typed, not in the encoded Content.
    item.ImgData = BuildPictureList(Pictures, Text, Uploads);
    return item;
}

QString PictureNameOf(const QString& FileName) {
    return FileMd5(FileName);
}

// Gives the same peer for both directions of a conversation: for the user "a", a message from "a"
// to "b" and one from "b" to "a" both give "b".
QString TalkPeerOf(const TMessageItem& Item, const QString& OwnId) {
    return SameId(Item.FromUser, OwnId) ? Item.ToUser : Item.FromUser;
}

// The id is the part of the name before the first dot. An empty result tells ReplacePictures to
// skip the entry.
QString PictureElementId(const QString& FileName) {
    // The name ends up in attributes and addresses: only a digest and a plain extension.
    return IsMd5SaveName(FileName, true) ? FileName.section(QLatin1Char('.'), 0, 0) : QString();
}

namespace {

// Every picture markup of the list replaced by a picture element whose source `Source` gives.
template <typename F> QString ReplacePictures(QString Content, const QString& ImgData, F Source) {
    // Messages without pictures are returned unchanged, before any JSON is parsed.
    if (ImgData.trimmed().isEmpty())
        return Content;
    for (const QJsonValue& entry :
         wire::Array(wire::ParseObject(ImgData), QLatin1String("imagelist"))) {
        const QString fileName = wire::Str(entry.toObject(), QLatin1String("filename"));
        const QString id = PictureElementId(fileName);
        // Source is asked only for names that gave an id. For a rejected name the markup stays in
        // the content as it was; for an accepted one every occurrence is replaced, whatever its
        // letter case.
        if (!id.isEmpty())
            Content.replace(ImgCode(id), ImgTagHtml(id, Source(fileName)), Qt::CaseInsensitive);
    }
    return Content;
}

// An address from the login answer goes into a quoted attribute.
QString QuotedSafe(QString Address) {
    // The characters are dropped, not escaped, so an address containing one of them comes out
    // shorter. A double quote would end the attribute early.
    return Address.remove(QLatin1Char('"')).remove(QLatin1Char('<')).remove(QLatin1Char('>'));
}

} // namespace

QString TalkDisplayContent(const QString& Content, const QString& ImgData,
                           const QString& WaitImage) {
    // The file name is ignored: every picture gets the same waiting image, and the element id is
    // what tells them apart.
    return ReplacePictures(Content, ImgData, [&](const QString&) { return WaitImage; });
}

QString TalkStoredContent(const QString& Content, const QString& ImgData,
                          const QString& ImageWebRoot) {
    // The file name is appended without a separator, so ImageWebRoot has to end with its own
    // slash.
    const QString root = QuotedSafe(ImageWebRoot);
    return ReplacePictures(Content, ImgData,
                           [&](const QString& fileName) { return root + fileName; });
}

// Each case fills only what differs from the defaults. A user type without a case gets the role
// caption step alone, with empty texts and all flags false.
TTalkProfile TalkProfile(const TMeInfo& Me, const TMeInfo& Peer) {
    TTalkProfile p;
    GetUserTypeName(Peer.UserType, p.RoleCaption);
    const QString serviceDesc = QStringLiteral("Vornex，真诚为您服务！");
    const QString serviceDesc2 =
        QStringLiteral("让全球每一位投资者都可以方便的获取最满意的专家服务");
    switch (Peer.UserType) {
    case usertype::Customer:
        p.PageName = Peer.Sex != 0 ? QStringLiteral("cwoman") : QStringLiteral("cman");
        // An expert does not get to see a customer's phone number; Desc then stays empty.
        if (Me.UserType != usertype::Expert)
            p.Desc = QStringLiteral("手机：") + Peer.PhoneNum;
        break;
    case usertype::Expert:
        // Experts and service staff have a photo page named by their own user id, while the other
        // types share a fixed page per type or, for customers, per sex.
        p.PageName = Peer.UserId;
        p.Desc = QStringLiteral("点击专家照片，访问专家实战经验宝藏");
        p.Desc2 = QStringLiteral("点击此处，访问专家档案");
        p.Desc2IsLink = true;
        p.ShowShareFiles = true;
        p.RiskNotice = true;
        break;
    case usertype::Service:
        p.PageName = Peer.UserId;
        p.Desc = serviceDesc;
        p.Desc2 = serviceDesc2;
        break;
    case usertype::Adviser:
        p.PageName = QStringLiteral("guwen");
        p.Desc = QStringLiteral("我是您的私人财富顾问，真诚为您服务！");
        p.Desc2 = QStringLiteral("私人服务热线：") + Peer.PhoneNum;
        break;
    case usertype::Admin:
        p.PageName = QStringLiteral("service");
        p.Desc = serviceDesc;
        p.Desc2 = serviceDesc2;
        break;
    default:
        break;
    }
    return p;
}

// ShownContent is used only for an undelivered message, where it is inserted as HTML without
// escaping; the caller has to pass content already prepared for display. The other codes ignore
// it, and an unknown code gets a general text.
QString UndeliveredHtml(int Code, const QString& ShownContent) {
    QString text;
    switch (Code) {
    case protocol::IM_MESSAGE:
        text = QStringLiteral("这条消息未能确认送达对方，请稍后重发：<br/>") + ShownContent;
        break;
    case protocol::IM_IMAGE_UPLOAD_END:
        text = QStringLiteral("图片未能确认送达对方，请稍后重发。");
        break;
    case protocol::DISCONNECT_USER:
        text = QStringLiteral("强制下线未能确认送达对方。");
        break;
    default:
        text = QStringLiteral("有内容未能确认送达对方。");
        break;
    }
    return QStringLiteral("<div style=\"padding:4px;font-size:12px;color:#FF0000\">【未送达】") +
           text + QStringLiteral("</div>");
}

QString RiskNoticeHtml() {
    return QStringLiteral(
        "<div style=\"padding:10px;font-size:12px;color:#003399\"><span "
        "style=\"padding-top:10px;font-size:14px;color:#FF0000\">【风险提示】</span>"
        "专家建议仅供交流学习用途，不作为买卖建议，据此操作风险自担！<br/></div>");
}

QString TalkCaption(const QString& NickName) {
    return QStringLiteral("与 ") + NickName + QStringLiteral(" 交谈中");
}

// "Ann" with the id "42" gives "Ann [42]".
QString UserLine(const QString& NickName, const QString& UserId) {
    return NickName + QStringLiteral(" [") + UserId + QLatin1Char(']');
}
