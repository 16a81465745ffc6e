#include "backoffice/fExpAdd.h"

#include "backoffice/fDbControls.h"
#include "backoffice/fExpInfo.h"
#include "backoffice/fPublic.h"
#include "backoffice/fdmMain.h"
#include "backoffice/uExpertPhoto.h"
#include "backoffice/uExpertSql.h"
#include "link/uLoginValues.h"
#include "platform/uMessageBox.h"
#include "platform/uWebPane.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// Held in a variable so that another chooser can be put in its place. An empty result means that
// no file was chosen, and UpdatePhoto then stops.
std::function<QString(QWidget* Parent)> TfrmExpAdd::OpenDlg = [](QWidget* Parent) {
    return QFileDialog::getOpenFileName(
        Parent, QStringLiteral("选择专家照片"), QString(),
        QStringLiteral("图片文件 (*.bmp *.jpg *.png *.gif *.BMP *.JPG *.PNG *.GIF)"));
};

TfrmExpAdd::TfrmExpAdd(TDataSet& Record, std::function<void(const QVariant& No)> RefreshList,
                       QWidget* Parent)
    : QDialog(Parent)
    , FExpert(Record)
    , FRefreshList(std::move(RefreshList)) {
    setWindowTitle(QStringLiteral("专家信息"));
    resize(820, 560);
    TDataSet& expert = Expert();
    const TLoginValues& user = TdmMain::UserValues();
    const bool adding = expert.State() == TDataSetState::Insert;
    if (adding) {
        expert.SetFieldValue(QStringLiteral("DeptID"),
                             user.IsSuperAdmin ? QVariant() : user.Deptid);
        expert.SetFieldValue(QStringLiteral("RegDate"),
                             QDateTime(QDate::currentDate(), QTime(0, 0)));
        expert.SetFieldValue(QStringLiteral("Sex"), 1);
    }
    TDataSet& accounts = *dmMain->NewDataSet("adqExpDept", this);
    accounts.SetSql(TExpertQuery(user, dmMain->Dialect()).AccountsWithoutRecordSql());
    TDataSet* depts = dmMain->NewDepts(this);
    for (TDataSet* list : {&accounts, depts})
        OpenDataSet(this, *list);

    auto* fields = new QWidget(this);
    TFieldGrid g(fields, &expert, 3);
    edOperID = g.Lookup("CTA账号", "operid", &accounts,
                        {{QStringLiteral("operid"), QStringLiteral("CTA账号")},
                         {QStringLiteral("opername"), QStringLiteral("姓名")}});
    edDept = g.Lookup("所属部门", "DeptID", depts, DeptLookupColumns());
    lblDept = g.LastLabel();
    edDept->setVisible(user.IsSuperAdmin);
    lblDept->setVisible(user.IsSuperAdmin);
    // An account chosen for a record without a department gives it the account's.
    connect(edOperID, &QComboBox::activated, this, [this, &accounts](int Row) {
        TDataSet& expert = Expert();
        if (expert.FieldText(QStringLiteral("DeptID")).isEmpty() && Row < accounts.rowCount())
            expert.SetFieldValue(QStringLiteral("DeptID"),
                                 accounts.Value(Row, QStringLiteral("deptid")));
    });
    g.NewRow();
    edExpName = g.Edit("姓名", "ExpName");
    g.Combo("性别", "Sex");
    g.Number("年龄", "Age");
    g.Edit("地址", "Addr", 3);
    g.Memo("简介", "Intro", 3);
    g.Combo("交易手法", "TradeMethod");
    QWidget* goods = nullptr;
    const TGoodsBox goodsBox = MakeGoodsField(fields, &goods);
    edGoods = goodsBox.Edit;
    btnGoods = goodsBox.Button;
    connect(btnGoods, &QPushButton::clicked, this,
            [this] { PickTradeGoods(Expert(), edGoods, this); });
    g.Add("交易品种", goods, 2);
    g.Edit("从业资格证", "ExpCard");
    g.Date("生日", "Birthday");
    g.Edit("固话", "Phone1");
    g.Edit("手机", "Mobile1");
    edRegDate = g.Date("登记日期", "RegDate");
    g.Edit("身份证", "IdCard", 2);
    g.Memo("备注", "Notes", 3);

    auto* photo = new QWidget(this);
    wbPhoto = MakePhotoPane(photo);
    btnPhoto = new QPushButton(QStringLiteral("更新专家照片"), photo);
    btnPhoto->setVisible(!adding);
    connect(btnPhoto, &QPushButton::clicked, this, &TfrmExpAdd::UpdatePhoto);
    auto* photoColumn = new QVBoxLayout(photo);
    photoColumn->addWidget(wbPhoto);
    photoColumn->addWidget(btnPhoto);
    photoColumn->addStretch();

    btnOk = new QPushButton(QStringLiteral("确定"), this);
    btnCancel = new QPushButton(QStringLiteral("取消"), this);
    connect(btnOk, &QPushButton::clicked, this, &TfrmExpAdd::Save);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* body = new QHBoxLayout;
    body->addWidget(fields, 1);
    body->addWidget(photo);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body);
    layout->addLayout(ButtonRow({btnOk, btnCancel}));
    ShowPhotoView(wbPhoto, expert.FieldText(QStringLiteral("Photo")));
    ShowGoodsNames(expert, edGoods);
    edExpName->setFocus();
}

void TfrmExpAdd::Save() {
    TDataSet& expert = Expert();
    const auto refuse = [this](const QString& Text, QWidget* Control) {
        ShowMessageBox(this, Text, QStringLiteral("提示"), TMsgIcon::Information);
        Control->setFocus();
    };
    // Trimmed first, so a name of blanks alone is refused too.
    if (expert.FieldText(QStringLiteral("ExpName")).trimmed().isEmpty())
        return refuse(QStringLiteral("姓名必须填写！"), edExpName);
    if (edRegDate->IsNull())
        return refuse(QStringLiteral("登记日期必须填写！"), edRegDate);
    if (!ShowMessageBox(this, QStringLiteral("确认保存？"), QStringLiteral("保存"),
                        TMsgIcon::Question))
        return;
    // On failure the window stays open with what was typed.
    if (!expert.Post())
        return ShowDatabaseError(this, expert.LastError());
    if (FRefreshList)
        FRefreshList(expert.LastKey());
    // Ends in done, whose Cancel then comes after the Post.
    accept();
}

// Each check that fails returns before the upload, leaving both the record and the stored picture
// untouched.
void TfrmExpAdd::UpdatePhoto() {
    TDataSet& expert = Expert();
    const QString operId = expert.FieldText(QStringLiteral("operid")).trimmed();
    if (operId.isEmpty()) {
        ShowMessageBox(this, QStringLiteral("专家设置必须设置CTA账号后方可上传头像！"),
                       QStringLiteral("提示"), TMsgIcon::Information);
        return;
    }
    const QString file = OpenDlg(this);
    if (file.isEmpty())
        return;
    // Kept in a local because it is needed again after the record has been posted and the list
    // reread.
    const QVariant no = expert.FieldValue(QStringLiteral("No"));
    const QString photo = ExpertPhotoName(no, file);
    QFile source(file);
    // The size is known without opening the file, so one that is too big is turned away before it
    // is read into memory.
    const QString tooBig = ExpertPhotoSizeMessage(source.size());
    if (!tooBig.isEmpty()) {
        ShowMessageBox(this, tooBig, QStringLiteral("提示"), TMsgIcon::Information);
        return;
    }
    if (!source.open(QIODevice::ReadOnly)) {
        ShowMessageBox(this, QStringLiteral("无法读取图片文件：") + file, QStringLiteral("提示"),
                       TMsgIcon::Information);
        return;
    }
    const QByteArray data = source.readAll();
    const QString oldPhoto = expert.FieldText(QStringLiteral("Photo"));
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const QString error = TExpertFiles(ExpertFtpAccount(TdmMain::UserValues()))
                              .UpdatePhoto(operId, oldPhoto, photo, data, ExpertWebSite());
    // Restored before the result is examined, so that no return path leaves the wait cursor on.
    QApplication::restoreOverrideCursor();
    if (!error.isEmpty())
        return ShowDatabaseError(this, error);
    // With an unchanged name the record already points to the new picture, so the pending edit is
    // left alone.
    if (oldPhoto != photo) {
        // The pending edit is posted first, as the list is read again.
        if (!expert.Post())
            return ShowDatabaseError(this, expert.LastError());
        if (!ExecStatement(this, SetExpertPhotoSql(no, photo)))
            return;
        if (FRefreshList)
            FRefreshList(no);
        // Post ended the edit state, so editing is resumed for the controls and for Save. What was
        // typed before the upload is already stored, and cancelling the window later drops only
        // newer changes.
        expert.Edit();
    }
    ShowPhotoView(wbPhoto, photo);
    ShowMessageBox(this, QStringLiteral("专家图片更新完毕！"), QStringLiteral("提示"),
                   TMsgIcon::Information);
}

// Accepting, rejecting and closing the window all pass through here, so no pending change stays
// behind in the shared dataset.
void TfrmExpAdd::done(int Result) {
    Expert().Cancel();
    QDialog::done(Result);
}
