#pragma once

// The dialog of a new shared-file upload ("上传共享文件": local file, remark, password) and of an
// edit of an entry ("编辑文件信息": its name, remark and password). The client never has a file's
// password: an edit leaves the password box empty, which keeps it, and "取消密码" removes it.

#include <QDialog>
#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class TFileItem;
class TfrmFileShare;

class TfrmAddFile : public QDialog {
    Q_OBJECT
public:
    static constexpr int MaxMarkLength = 200;

    // An upload without `FileItem`, an edit of it with one.
    TfrmAddFile(TfrmFileShare* FileShareForm, const TFileItem* FileItem, QWidget* Parent = nullptr);

    TfrmFileShare* FileShareForm() const { return FFileShareForm; }
    const TFileItem* FileItem() const { return FFileItem; }

    QLabel* LbFile; // "本地文件" or "文件名称"
    QLineEdit* EdtFile;
    QToolButton* BtnBrowse; // upload only
    QPlainTextEdit* MmoMark;
    QLineEdit* EdtPwd;
    QLabel* LbPwdHint;
    QCheckBox* ChkClearPwd; // an edit of a file with a password only
    QPushButton* BtnOk;
    QPushButton* BtnClose;

    // The open-file dialog; tests replace it.
    static std::function<QString(QWidget* Parent)> OpenDlg;

private:
    void Accept();

    TfrmFileShare* FFileShareForm;
    const TFileItem* FFileItem;
};

// Shows the dialog modally for `FileShareForm` and releases it.
void ShowAddFile(TfrmFileShare* FileShareForm, const TFileItem* FileItem);
