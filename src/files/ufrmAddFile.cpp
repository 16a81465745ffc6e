#include "files/ufrmAddFile.h"

#include "files/ufrmFileShare.h"
#include "link/DataUnit.h"
#include "platform/uMessageBox.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>

std::function<QString(QWidget* Parent)> TfrmAddFile::OpenDlg = [](QWidget* Parent) {
    return QFileDialog::getOpenFileName(Parent, QStringLiteral("选择要共享的文件"));
};

TfrmAddFile::TfrmAddFile(TfrmFileShare* FileShareForm, const TFileItem* FileItem, QWidget* Parent)
    : QDialog(Parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
    , FFileShareForm(FileShareForm)
    , FFileItem(FileItem) {
    setObjectName(QStringLiteral("frmAddFile"));
    const bool edit = FileItem != nullptr;
    setWindowTitle(edit ? QStringLiteral("编辑文件信息") : QStringLiteral("上传共享文件"));
    auto* grid = new QGridLayout(this);
    LbFile = new QLabel(edit ? QStringLiteral("文件名称") : QStringLiteral("本地文件"), this);
    EdtFile = new QLineEdit(this);
    BtnBrowse = new QToolButton(this);
    BtnBrowse->setText(QStringLiteral("..."));
    BtnBrowse->setToolTip(QStringLiteral("浏览"));
    BtnBrowse->setVisible(!edit);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(EdtFile, 1);
    fileRow->addWidget(BtnBrowse);
    MmoMark = new QPlainTextEdit(this);
    MmoMark->setFixedHeight(48);
    EdtPwd = new QLineEdit(this);
    EdtPwd->setEchoMode(QLineEdit::Password);
    BtnOk = new QPushButton(edit ? QStringLiteral("保存") : QStringLiteral("上传"), this);
    BtnOk->setDefault(true);
    BtnClose = new QPushButton(QStringLiteral("取消"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnOk);
    buttons->addWidget(BtnClose);

    grid->addWidget(LbFile, 0, 0);
    grid->addLayout(fileRow, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("备注"), this), 1, 0, Qt::AlignTop);
    grid->addWidget(MmoMark, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("密码"), this), 2, 0);
    auto* pwdRow = new QHBoxLayout;
    pwdRow->addWidget(EdtPwd, 1);
    const bool protectedFile = edit && FileItem->IsHavePwd;
    LbPwdHint = new QLabel(protectedFile ? QStringLiteral("不修改密码请留空！")
                                         : QStringLiteral("不需要设置密码请留空！"),
                           this);
    pwdRow->addWidget(LbPwdHint);
    grid->addLayout(pwdRow, 2, 1);
    ChkClearPwd = new QCheckBox(QStringLiteral("取消密码"), this);
    ChkClearPwd->setVisible(protectedFile);
    grid->addWidget(ChkClearPwd, 3, 1);
    grid->addLayout(buttons, 4, 0, 1, 2);
    connect(ChkClearPwd, &QCheckBox::toggled, EdtPwd, &QWidget::setDisabled);

    if (edit) {
        EdtFile->setText(FileItem->FileName);
        MmoMark->setPlainText(FileItem->Mark.left(MaxMarkLength));
    }
    connect(MmoMark, &QPlainTextEdit::textChanged, this, [this] {
        const QString text = MmoMark->toPlainText();
        if (text.size() > MaxMarkLength) {
            MmoMark->setPlainText(text.left(MaxMarkLength));
            MmoMark->moveCursor(QTextCursor::End);
        }
    });
    connect(BtnBrowse, &QToolButton::clicked, this, [this] {
        const QString file = OpenDlg ? OpenDlg(this) : QString();
        if (!file.isEmpty())
            EdtFile->setText(QFileInfo(file).absoluteFilePath());
    });
    connect(BtnOk, &QPushButton::clicked, this, &TfrmAddFile::Accept);
    connect(BtnClose, &QPushButton::clicked, this, &QDialog::reject);

    resize(386, 177);
    setFixedSize(size().expandedTo(sizeHint()));
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TfrmAddFile::Accept() {
    const QString file = EdtFile->text().trimmed();
    const QString pwd = EdtPwd->text().trimmed();
    const QString mark = MmoMark->toPlainText().trimmed();
    if (FFileItem) {
        if (file.isEmpty()) {
            ShowMessageBox(this, QStringLiteral("文件名称不能为空！"), QStringLiteral("提示"),
                           TMsgIcon::Error);
            EdtFile->setFocus();
            return;
        }
        const bool clear = FFileItem->IsHavePwd && ChkClearPwd->isChecked();
        FFileShareForm->EditFile(FFileItem->ID, file, clear ? QString() : pwd, mark, clear);
    } else {
        if (!QFileInfo(file).isFile()) {
            ShowMessageBox(this, QStringLiteral("本地文件不存在，请重新选择！"),
                           QStringLiteral("提示"), TMsgIcon::Error);
            EdtFile->setFocus();
            return;
        }
        FFileShareForm->AddUpFileTask(file, pwd, mark);
    }
    accept();
}

void ShowAddFile(TfrmFileShare* FileShareForm, const TFileItem* FileItem) {
    // The form is both the receiver of the input and the parent, so the dialog is modal to it.
    // exec runs an event loop, so server replies can still change the form's rows meanwhile.
    TfrmAddFile dialog(FileShareForm, FileItem, FileShareForm);
    dialog.exec();
}
