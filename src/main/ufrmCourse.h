#pragma once

// The course-schedule window ("排课程序"): an editable grid over the back-office rooms table
// T_ChatRoom. The table opens with the window; the back-office connection closes with it.

#include <QDialog>

class QSqlTableModel;
class QTableView;

class TfrmCourse : public QDialog {
    Q_OBJECT
public:
    explicit TfrmCourse(QWidget* Parent = nullptr);
    ~TfrmCourse() override;
    void done(int Result) override;

    QTableView* grdCourse;
    QSqlTableModel* adtCourse;
};

// Shows the window modally and releases it; the back-office connection must be open.
void ShowCourse(QWidget* Parent);
