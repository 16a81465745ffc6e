/*
 * Edits the rows of T_ChatRoom in a grid bound to a Qt table model on the back-office database.
 * The constructor loads the table and arranges its columns, an edited row is written when the user
 * moves to another one, and done() writes the last row before the dialog may close. The destructor
 * releases the model and then closes the connection, which must be open before the window is made.
 */
#include "main/ufrmCourse.h"

#include "backoffice/fdmMain.h"
#include "platform/uMessageBox.h"

#include <QHeaderView>
#include <QSqlError>
#include <QSqlTableModel>
#include <QTableView>
#include <QVBoxLayout>

namespace {

struct TColumn {
    const char* Field;
    const char* Title;
};
// In display order.
constexpr TColumn Columns[] = {{"RoomID", "互动区ID"},    {"RoomName", "互动区名称"},
                               {"SDate", "课程开始时间"}, {"EDate", "课程结束时间"},
                               {"UserID", "老师ID"},      {"CreateTime", "创建日期"}};

// The room number is the table's key and stays read-only.
class TCourseModel : public QSqlTableModel {
public:
    using QSqlTableModel::QSqlTableModel;
    Qt::ItemFlags flags(const QModelIndex& Index) const override {
        Qt::ItemFlags f = QSqlTableModel::flags(Index);
        if (Index.column() == fieldIndex(QStringLiteral("RoomID")))
            f &= ~Qt::ItemIsEditable;
        return f;
    }
};

} // namespace

TfrmCourse::TfrmCourse(QWidget* Parent)
    : QDialog(Parent) {
    setWindowTitle(QStringLiteral("排课程序"));
    resize(760, 420);
    adtCourse = new TCourseModel(this, dmMain->adcVXdb());
    adtCourse->setTable(QStringLiteral("T_ChatRoom"));
    adtCourse->setEditStrategy(QSqlTableModel::OnRowChange);
    adtCourse->select();
    grdCourse = new QTableView(this);
    grdCourse->setObjectName(QStringLiteral("grdCourse"));
    grdCourse->setModel(adtCourse);
    QHeaderView* header = grdCourse->horizontalHeader();
    int position = 0;
    for (const TColumn& column : Columns) {
        const int field = adtCourse->fieldIndex(QString::fromLatin1(column.Field));
        // A column the table lacks is skipped without advancing position, so the remaining columns
        // stay side by side.
        if (field < 0)
            continue;
        adtCourse->setHeaderData(field, Qt::Horizontal, QString::fromUtf8(column.Title));
        // Earlier moves shift the sections, so the present visual index is looked up each time. If
        // the table starts with UserID, RoomID, the first pass moves RoomID from 1 to 0 and UserID
        // slides to 1.
        header->moveSection(header->visualIndex(field), position++);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grdCourse);
}

void TfrmCourse::done(int Result) {
    // The row being edited is written when the window closes; a refused write is shown, and the
    // user stays to correct it or drops the edits.
    if (!adtCourse->submitAll()) {
        if (!ShowMessageBox(this,
                            QStringLiteral("保存失败：") + adtCourse->lastError().text() +
                                QStringLiteral("\n放弃修改并关闭吗？"),
                            QStringLiteral("提示"), TMsgIcon::Question))
            return;
        adtCourse->revertAll();
    }
    QDialog::done(Result);
}

TfrmCourse::~TfrmCourse() {
    // As a child the model would be deleted only after this body, when the connection is already
    // closed, so it is released first.
    delete adtCourse;
    dmMain->Close();
}

void ShowCourse(QWidget* Parent) {
    TfrmCourse form(Parent);
    form.exec();
}
