#pragma once

// The follow-up report ("跟进报告") of the visible customers, newest first, with its total; a
// double-click shows one follow-up in full ("跟进内容").

#include "backoffice/uSqlDialect.h"

#include <QDialog>

class QLineEdit;
class QPlainTextEdit;
class TDBGrid;

class TfrmTraceList : public QDialog {
    Q_OBJECT
public:
    explicit TfrmTraceList(const TSqlText& Statement, QWidget* Parent = nullptr);

    TDBGrid* grdTrace;
    QLineEdit* edCount; // "跟进次数合计"

    // The current follow-up in TfrmTraceDetail.
    void ShowDetail();
};

class TfrmTraceDetail : public QDialog {
    Q_OBJECT
public:
    TfrmTraceDetail(const QString& Date, const QString& Content, QWidget* Parent = nullptr);

    QLineEdit* edDate;
    QPlainTextEdit* edContent;
};
