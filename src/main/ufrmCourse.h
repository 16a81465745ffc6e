#pragma once

// The course-schedule window ("排课程序"): an editable grid over the back-office rooms table
// T_ChatRoom. Edits are kept until "保存" writes them; closing with unsaved edits asks whether
// to save them. The table opens with the window; the back-office connection closes with it.

#include <QDialog>

class QPushButton;
class QSqlTableModel;
class QTableView;

class TfrmCourse : public QDialog {
    Q_OBJECT
public:
    explicit TfrmCourse(QWidget* Parent = nullptr);
    ~TfrmCourse() override;
    void done(int Result) override;
    // Writes the edits; a refused write is shown and the edits stay.
    bool Save();

    QTableView* grdCourse;
    QSqlTableModel* adtCourse;
    QPushButton* btnSave;
};

// Shows the window modally and releases it; the back-office connection must be open.
void ShowCourse(QWidget* Parent);
