#include "render/uRoomMessageHtml.h"

#include "link/DataUnit.h"
#include "link/uTransferNames.h"
#include "link/uWireJson.h"
#include "render/uClientFuns.h"
#include "render/uLocalImageUrl.h"
#include "shell/uPathInfo.h"

#include <QJsonArray>
#include <QStringList>

namespace {

// Names of a message's pictures as the sender listed them: a digest and an extension, the only
// form that may go into the picture tags.
QStringList PictureNames(const QString& ImgData) {
    QStringList names;
    if (ImgData.trimmed().isEmpty())
        return names;
    const QJsonObject o = wire::ParseObject(ImgData);
    for (const QJsonValue& element : wire::Array(o, QLatin1String("imagelist"))) {
        const QString file = wire::Str(element.toObject(), QLatin1String("filename"));
        if (IsMd5SaveName(file, true))
            names << file;
    }
    return names;
}

QString Md5Of(const QString& FileName) {
    return FileName.section(QLatin1Char('.'), 0, 0);
}

} // namespace

TRoomMessageHtml RoomMessageHtml(const TMessageItem& Item, const QString& ImageWebRoot) {
    const TSanitizedHtml received = RenderReceivedMessage(Item.Content);
    const QStringList pictures = PictureNames(Item.ImgData);
    TRoomMessageHtml html{received.Shown, received.Stored};
    // The waiting picture's path makes its folder: looked up only for a message with pictures.
    const QString waiting =
        pictures.isEmpty() ? QString() : LocalImageUrl(PathInfo().WaitImgFile());
    for (const QString& file : pictures) {
        const QString md5 = Md5Of(file);
        html.Display.replace(ImgCode(md5), ImgTagHtml(md5, waiting), Qt::CaseInsensitive);
        html.Stored.replace(ImgCode(md5), ImgTagHtml(md5, ImageWebRoot + file),
                            Qt::CaseInsensitive);
    }
    return html;
}
