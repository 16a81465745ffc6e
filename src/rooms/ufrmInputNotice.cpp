/*
 * Lets the user type a notice, choose its font and send it to everybody. The memo itself holds the
 * chosen font: BtnSetFontClick reads and writes it there, and BtnOkClick reads it again to build
 * the HTML. The notice type is fixed at construction and sets both the caption and the type sent.
 */
#include "rooms/ufrmInputNotice.h"

#include "link/uKestAppClient.h"
#include "platform/uFontChooser.h"
#include "render/uClientFuns.h"
#include "rooms/uRoomAdmin.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Blue is in the high byte here; read in red-green-blue order this value would be a dark red.
constexpr int NavyText = 0x800000;
} // namespace

TfrmInputNotice::TfrmInputNotice(TKestAppClient& Client, int NoticeType, QWidget* Parent)
    : TfrmRoomDialog(InputNoticeCaption(NoticeType), Parent)
    , FClient(Client)
    , FNoticeType(NoticeType) {
    MmoNotice = AddMemo("MmoNotice", 0, NavyText);
    MmoNotice->setMinimumSize(420, 200);
    auto* content = new QVBoxLayout;
    content->addWidget(MmoNotice);
    BtnSetFont = AddButton("BtnSetFont", QStringLiteral("设置字体"));
    BtnOk = AddButton("BtnOk", QStringLiteral("发送"));
    BtnCancle = AddButton("BtnCancle", QStringLiteral("取消"));
    Finish(content);
    connect(BtnSetFont, &QPushButton::clicked, this, &TfrmInputNotice::BtnSetFontClick);
    connect(BtnOk, &QPushButton::clicked, this, &TfrmInputNotice::BtnOkClick);
    connect(BtnCancle, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmInputNotice::BtnSetFontClick() {
    TFont font = EditFont(MmoNotice);
    // The memo changes only when the chooser reports success, so cancelling keeps the current
    // font.
    if (ChooseFont(this, font))
        SetEditFont(MmoNotice, font);
}

void TfrmInputNotice::BtnOkClick() {
    const QString text = MmoNotice->toPlainText();
    // Trimming serves only this test; the text is sent with its leading and trailing spaces.
    if (text.trimmed().isEmpty())
        return Refuse(MmoNotice, QStringLiteral("请输入内容！"));
    // Room id -1: a notice to everybody, not to a room.
    FClient.SendNotice(-1, FNoticeType, BuildFontDivHtml(text, EditFont(MmoNotice)));
    accept();
}

void ShowInputNotice(TKestAppClient& Client, int NoticeType, QWidget* Parent) {
    TfrmInputNotice dialog(Client, NoticeType, Parent);
    dialog.exec();
}
