#pragma once

// A list of rows with tick boxes and small icons, and the buttons "  保存", "  全选", "  取消",
// "  退出": the permission window and the two relation lists. "  保存" calls Save and closes
// with OK when it returns true; "  退出" closes without change.

#include <QDialog>
#include <QStringList>

class QListWidget;
class QPushButton;

class TTickListDialog : public QDialog {
    Q_OBJECT
public:
    explicit TTickListDialog(const QString& Caption, QWidget* Parent = nullptr);

    QListWidget* lvList;
    QPushButton* btnSave;
    QPushButton* btnAll;
    QPushButton* btnNone;
    QPushButton* btnExit;

    // A row: its caption, the id it carries and its tick.
    void AddRow(const QString& Caption, const QString& Id, bool Ticked);
    void ClearRows();
    // The ids of the ticked rows, in list order.
    QStringList TickedIds() const;
    void SetAllTicks(bool Ticked);

protected:
    virtual bool Save() = 0;
};
