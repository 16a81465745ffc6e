/*
 * Builds a small fixed-size dialog with program title, version and edition, and shows it modally.
 * ShowAbout keeps the dialog on the stack, which works because exec() returns only after it
 * closes.
 */
#include "main/ufrmAbout.h"

#include "shell/uAppConfig.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// CustomizeWindowHint drops the default window decorations, so only the title bar and close button
// named here are requested.
TfrmAbout::TfrmAbout(QWidget* Parent)
    : QDialog(Parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint) {
    setWindowTitle(QStringLiteral("关于  ") + QString::fromLatin1(ProgramNameText));
    auto* layout = new QVBoxLayout(this);
    lblTitle = new QLabel(QString::fromLatin1(ApplicationTitle), this);
    QFont titleFont = lblTitle->font();
    titleFont.setPointSize(14);
    titleFont.setBold(true);
    lblTitle->setFont(titleFont);
    lblVersion = new QLabel(QStringLiteral("版本：Beta V") + ClientVersion, this);
    lblEdition = new QLabel(QStringLiteral("内部测试版"), this);
    btnOk = new QPushButton(QStringLiteral("确定"), this);
    for (QLabel* label : {lblTitle, lblVersion, lblEdition}) {
        label->setAlignment(Qt::AlignCenter);
        layout->addWidget(label);
    }
    layout->addWidget(btnOk, 0, Qt::AlignCenter);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    // Must come after the widgets are added, since sizeHint() measures them; 300 by 160 is the
    // minimum.
    setFixedSize(sizeHint().expandedTo(QSize(300, 160)));
}

void ShowAbout(QWidget* Parent) {
    TfrmAbout dialog(Parent);
    dialog.exec();
}
