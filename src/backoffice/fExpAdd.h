#pragma once

// The expert editor ("专家信息") over the expert dataset, which the expert window has put into
// insert or edit state: the record's fields, its goods, and its photo with "更新专家照片"
// (records that exist already). "确定" checks and posts the record; "取消" and any other way of
// closing discard what was not posted.

#include <QDialog>
#include <QVariant>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class TDBEdit;
class TDBDateEdit;
class TDBLookupCombo;
class TDataSet;
class TWebPane;

class TfrmExpAdd : public QDialog {
    Q_OBJECT
public:
    // Edits the record `Record` is appending or editing; `RefreshList` reopens the expert list
    // with the record `No` current.
    TfrmExpAdd(TDataSet& Record, std::function<void(const QVariant& No)> RefreshList,
               QWidget* Parent = nullptr);

    TDBLookupCombo* edOperID; // "CTA账号"
    TDBLookupCombo* edDept;   // "所属部门" (super administrator)
    QLabel* lblDept;
    TDBEdit* edExpName;     // "姓名"
    TDBDateEdit* edRegDate; // "登记日期"
    QLineEdit* edGoods;     // goods names
    QPushButton* btnGoods;
    TWebPane* wbPhoto;
    QPushButton* btnPhoto; // "更新专家照片"
    QPushButton* btnOk;
    QPushButton* btnCancel;

    // The photo file chooser; tests replace it.
    static std::function<QString(QWidget* Parent)> OpenDlg;

    void Save();
    void UpdatePhoto();
    void done(int Result) override;

private:
    TDataSet& Expert() const { return FExpert; }

    TDataSet& FExpert;
    std::function<void(const QVariant&)> FRefreshList;
};
