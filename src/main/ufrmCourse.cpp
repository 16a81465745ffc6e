#include "main/ufrmCourse.h"

#include "backoffice/fdmMain.h"
#include "platform/uMessageBox.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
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
    adtCourse->setEditStrategy(QSqlTableModel::OnManualSubmit);
    adtCourse->select();
    grdCourse = new QTableView(this);
    grdCourse->setObjectName(QStringLiteral("grdCourse"));
    grdCourse->setModel(adtCourse);
    QHeaderView* header = grdCourse->horizontalHeader();
    int position = 0;
    for (const TColumn& column : Columns) {
        const int field = adtCourse->fieldIndex(QString::fromLatin1(column.Field));
        if (field < 0)
            continue;
        adtCourse->setHeaderData(field, Qt::Horizontal, QString::fromUtf8(column.Title));
        header->moveSection(header->visualIndex(field), position++);
    }
    btnSave = new QPushButton(QStringLiteral("保存"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnSave->setEnabled(false);
    connect(btnSave, &QPushButton::clicked, this, &TfrmCourse::Save);
    // Enabled while there is something to write.
    const auto dirty = [this] { btnSave->setEnabled(adtCourse->isDirty()); };
    connect(adtCourse, &QAbstractItemModel::dataChanged, this, dirty);
    connect(adtCourse, &QAbstractItemModel::modelReset, this, dirty);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnSave);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grdCourse);
    layout->addLayout(buttons);
}

bool TfrmCourse::Save() {
    if (adtCourse->submitAll())
        return true;
    ShowMessageBox(this, QStringLiteral("保存失败：") + adtCourse->lastError().text(),
                   QStringLiteral("提示"), TMsgIcon::Warning);
    return false;
}

void TfrmCourse::done(int Result) {
    // Esc and closing the window come here too: unsaved edits are saved, dropped or kept open.
    if (adtCourse->isDirty()) {
        switch (AskYesNoCancel(this, QStringLiteral("是否保存修改？"), QStringLiteral("提示"))) {
        case TMsgAnswer::Yes:
            if (!Save())
                return;
            break;
        case TMsgAnswer::No:
            adtCourse->revertAll();
            break;
        case TMsgAnswer::Cancel:
            return;
        }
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
