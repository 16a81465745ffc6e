#include "files/ufrmFileShare.h"

#include "files/uDownFileThread.h"
#include "files/uFileShareRules.h"
#include "files/uFtpClientThread.h"
#include "files/ufrmAddFile.h"
#include "link/uKestAppClient.h"
#include "link/uProtocolConstant.h"
#include "link/uTransferNames.h"
#include "platform/uMessageBox.h"
#include "rooms/ufrmInputPwd.h"

#include <QAction>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace pc = protocol;

namespace {

// Both timers count ticks: a refresh request leaves after FileShareRefreshTicks times 300 ms, and
// the wait for a reply runs out after FileShareWaitTicks seconds.
constexpr int RefreshIntervalMs = 300;
constexpr int WaitIntervalMs = 1000;

QString AskSavePath(QWidget* Parent, const QString& Proposed, const QString& Extension) {
    QFileDialog dialog(Parent, QStringLiteral("保存文件"), Proposed);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // The suffix is appended when the user types a name without one, so "report" with the
    // extension "pdf" is saved as "report.pdf".
    dialog.setDefaultSuffix(Extension);
    return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
}

// The small icons of the list (ImgFileType): a page with a coloured band and a short label.
QIcon FileTypeIcon(int Index) {
    struct TLook {
        QColor Band;
        const char* Label;
    };
    // Index picks the look without a range check, so the table must keep the order of the numbers
    // FileIconIndex returns.
    static const TLook looks[FileIconCount] = {
        {{150, 90, 40}, "ZIP"},  {{40, 90, 200}, "DOC"},   {{30, 140, 60}, "XLS"},
        {{230, 120, 30}, "WEB"}, {{90, 90, 90}, "BAT"},    {{120, 120, 160}, "INI"},
        {{180, 40, 40}, "EXE"},  {{110, 110, 110}, "TXT"}, {{100, 60, 150}, "DLL"},
        {{20, 150, 170}, "IMG"}, {{170, 170, 170}, ""}};
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setPen(QColor(110, 110, 110));
    p.setBrush(Qt::white);
    p.drawRect(2, 0, 11, 15);
    // The band fits inside the outline: the border runs along x 2 and 13 and y 15, while the fill
    // covers x 3 to 12 and y 8 to 14.
    p.fillRect(3, 8, 10, 7, looks[Index].Band);
    QFont font = p.font();
    font.setPixelSize(6);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRect(2, 8, 12, 7), Qt::AlignCenter, QString::fromLatin1(looks[Index].Label));
    return QIcon(pixmap);
}

} // namespace

TfrmFileShare::TfrmFileShare(TKestAppClient& Client, QWidget* Parent)
    : QWidget(Parent, Qt::Window)
    , InputPassword([](QString& Password, QWidget* P) { return InputRoomPwd(Password, P); })
    , SaveDlg(AskSavePath)
    , FClient(Client)
    , FRouter(TFileShareRouter::Of(Client)) {
    setObjectName(QStringLiteral("frmFileShare"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("文件共享"));
    BuildControls();
    FDownFileThread = std::make_unique<TDownFileThread>(this);
    FDownFileThread->start();
    // Attached last, because a reply may write to the controls as soon as the router knows the
    // window.
    FRouter.Attach(this);
    resize(683, 414);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

TfrmFileShare::~TfrmFileShare() {
    // closeEvent detaches too; this covers a window destroyed without being closed, so Detach can
    // run twice for the same window.
    FRouter.Detach(this);
}

void TfrmFileShare::BuildControls() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* top = new QHBoxLayout;
    top->setContentsMargins(4, 4, 4, 4);
    BtnUp = new QPushButton(QStringLiteral("上传"), this);
    BtnDown = new QPushButton(QStringLiteral("下载"), this);
    BtnDelete = new QPushButton(QStringLiteral("删除"), this);
    BtnEdit = new QPushButton(QStringLiteral("编辑"), this);
    EdtKeyWord = new QLineEdit(this);
    EdtKeyWord->setAccessibleName(QStringLiteral("关键字"));
    BtnSearch = new QPushButton(QStringLiteral("搜索"), this);
    BtnRefeash = new QPushButton(QStringLiteral("刷新"), this);
    for (QPushButton* b : {BtnUp, BtnDown, BtnDelete, BtnEdit, BtnSearch, BtnRefeash})
        b->setFixedWidth(64);
    for (QPushButton* b : {BtnUp, BtnDown, BtnDelete, BtnEdit})
        top->addWidget(b);
    top->addStretch();
    top->addWidget(new QLabel(QStringLiteral("关键字"), this));
    top->addSpacing(2);
    top->addWidget(EdtKeyWord);
    top->addWidget(BtnSearch);
    top->addWidget(BtnRefeash);
    layout->addLayout(top);

    ListViewFile = new QTableWidget(0, ColumnCount, this);
    ListViewFile->setAccessibleName(QStringLiteral("共享文件列表"));
    ListViewFile->setHorizontalHeaderLabels({QStringLiteral("文件名称"), QStringLiteral("文件大小"),
                                             QStringLiteral("加密"), QStringLiteral("上传时间"),
                                             QStringLiteral("备注")});
    ListViewFile->setShowGrid(true);
    ListViewFile->setWordWrap(false);
    ListViewFile->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListViewFile->setSelectionMode(QAbstractItemView::SingleSelection);
    ListViewFile->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListViewFile->setSortingEnabled(false);
    ListViewFile->verticalHeader()->hide();
    ListViewFile->verticalHeader()->setDefaultSectionSize(20);
    ListViewFile->setIconSize(QSize(16, 16));
    ListViewFile->setContextMenuPolicy(Qt::CustomContextMenu);
    QHeaderView* header = ListViewFile->horizontalHeader();
    header->setSectionsClickable(false);
    header->setHighlightSections(false);
    // The upload time is never cut, whatever the font.
    const int dateWidth = std::max(
        130,
        ListViewFile->fontMetrics().horizontalAdvance(QStringLiteral("0000-00-00 00:00:00")) + 12);
    const int widths[ColumnCount] = {200, 80, 50, dateWidth, 203};
    for (int c = 0; c < ColumnCount; ++c)
        ListViewFile->setColumnWidth(c, widths[c]);
    header->setSectionResizeMode(ColDate, QHeaderView::Fixed);
    layout->addWidget(ListViewFile, 1);

    auto* stb = new QStatusBar(this);
    stb->setSizeGripEnabled(false);
    stb->addWidget(new QLabel(QStringLiteral("状态:"), stb));
    FStatus = new QLabel(stb);
    FStatus->setTextFormat(Qt::PlainText);
    stb->addWidget(FStatus, 1);
    stb->addPermanentWidget(new QLabel(stb));
    layout->addWidget(stb);

    PlWait = new QLabel(QStringLiteral("正在向服务器发送请求请等待！"), this);
    PlWait->setAlignment(Qt::AlignCenter);
    PlWait->setFrameStyle(QFrame::Panel | QFrame::Raised);
    PlWait->setAutoFillBackground(true);
    PlWait->setFixedSize(260, 48);
    PlWait->hide();

    ppMenuFile = new QMenu(this);
    mnDown = ppMenuFile->addAction(QStringLiteral("下载"));
    mnEdit = ppMenuFile->addAction(QStringLiteral("编辑"));
    mnDelete = ppMenuFile->addAction(QStringLiteral("删除"));
    ppMenuFile->addSeparator();
    mnUp = ppMenuFile->addAction(QStringLiteral("上传"));
    ppMenuFile->addSeparator();
    mnRefresh = ppMenuFile->addAction(QStringLiteral("刷新"));

    trmRefreash = new QTimer(this);
    trmRefreash->setInterval(RefreshIntervalMs);
    TmrWait = new QTimer(this);
    TmrWait->setInterval(WaitIntervalMs);

    auto upload = [this] { ShowAddFile(this, nullptr); };
    auto edit = [this] {
        if (const TFileItem* item = SelectedItem()) {
            const TFileItem copy = *item; // the row may go while the dialog is open
            ShowAddFile(this, &copy);
        }
    };
    for (auto [button, item, action] :
         {std::tuple<QPushButton*, QAction*, std::function<void()>>{BtnUp, mnUp, upload},
          {BtnDown, mnDown, [this] { DownloadSelected(); }},
          {BtnDelete, mnDelete, [this] { DeleteSelected(); }},
          {BtnEdit, mnEdit, edit},
          {BtnRefeash, mnRefresh, [this] { Refresh(); }}}) {
        connect(button, &QPushButton::clicked, this, action);
        connect(item, &QAction::triggered, this, action);
    }
    connect(BtnSearch, &QPushButton::clicked, this, &TfrmFileShare::Search);
    connect(EdtKeyWord, &QLineEdit::returnPressed, this, &TfrmFileShare::Search);
    connect(ListViewFile, &QTableWidget::itemSelectionChanged, this,
            &TfrmFileShare::UpdateSelectionControls);
    connect(ListViewFile, &QWidget::customContextMenuRequested, this, &TfrmFileShare::ShowMenu);
    connect(ListViewFile, &QTableWidget::cellDoubleClicked, this, [this] { DownloadSelected(); });
    connect(trmRefreash, &QTimer::timeout, this, [this] {
        EnabledControl(false);
        if (++FRefreshTicks < FileShareRefreshTicks)
            return;
        trmRefreash->stop();
        FRefreshTicks = 0;
        FRouter.Expect(this, pc::SHARE_FILE_LIST);
        FClient.GetShareFileList(FToUserID);
    });
    connect(TmrWait, &QTimer::timeout, this, [this] {
        if (++FWaitTicks < FileShareWaitTicks)
            return;
        TmrWait->stop();
        FWaitTicks = 0;
        ShowMessageBox(this, QStringLiteral("请求服务器超时！"), QStringLiteral("提示"),
                       TMsgIcon::Error);
    });
    UpdateSelectionControls();
}

// The user ID is stored first because the list request and the download address both read it
// later. The view rules weigh that user against the logged-in one and decide the caption and
// whether the changing controls are visible.
void TfrmFileShare::SetToUserID(const QString& UserID) {
    FToUserID = UserID;
    const TFileShareView view = FileShareViewFor(
        UserID, FClient.MeInfo.UserId, FClient.MeInfo.UserType, FClient.FindFriendInfoByID(UserID));
    setWindowTitle(view.Caption);
    FCanChange = view.CanChange;
    for (QWidget* b : {BtnUp, BtnEdit, BtnDelete})
        b->setVisible(FCanChange);
    for (QAction* a : {mnEdit, mnDelete, mnUp})
        a->setVisible(FCanChange);
    Refresh();
}

// Empties the list at once but only starts the delay. Calling it again before the request has left
// sets the count back to zero, so quick repeats merge into one request.
void TfrmFileShare::Refresh() {
    ClearRows();
    FRefreshTicks = 0;
    trmRefreash->start();
}

// Filters the list text kept from the last filled reply, without asking the server. An empty
// keyword leaves the rows as they are; Refresh brings the full list back.
void TfrmFileShare::Search() {
    const QString keyword = EdtKeyWord->text().trimmed();
    if (keyword.isEmpty()) {
        EdtKeyWord->setFocus();
        return;
    }
    ShowItems(SearchFileList(FFileList, keyword));
}

void TfrmFileShare::EnabledControl(bool ABool) {
    // Set before anything else because UpdateSelectionControls reads it below.
    FLocked = !ABool;
    for (QPushButton* b : {BtnUp, BtnDown, BtnDelete, BtnEdit, BtnSearch, BtnRefeash})
        b->setEnabled(ABool);
    PlWait->setVisible(!ABool);
    if (ABool) {
        TmrWait->stop();
        FWaitTicks = 0;
        // The loop has just enabled all six buttons; this disables download, delete and edit again
        // when no row is selected.
        UpdateSelectionControls();
    } else {
        // In a window of 683 by 414 the centre is (341, 206) and that of the 260 by 48 label is
        // (129, 23), so the label goes to (212, 183).
        PlWait->move(rect().center() - PlWait->rect().center());
        PlWait->raise();
        // Repeated locks, such as those from the refresh ticks, must not restart the timer, or the
        // wait would be measured from the latest lock instead of the first.
        if (!TmrWait->isActive())
            TmrWait->start();
    }
}

void TfrmFileShare::UpdateSelectionControls() {
    const bool selected = SelectedItem() != nullptr;
    for (QPushButton* b : {BtnDown, BtnDelete, BtnEdit})
        b->setEnabled(selected && !FLocked);
}

// The menu takes its states from the buttons, so it follows both the selection and the lock
// without rules of its own.
void TfrmFileShare::ShowMenu(const QPoint& At) {
    const bool selected = SelectedItem() != nullptr;
    mnDown->setEnabled(selected && BtnDown->isEnabled());
    mnEdit->setEnabled(selected && BtnEdit->isEnabled());
    mnDelete->setEnabled(selected && BtnDelete->isEnabled());
    mnUp->setEnabled(BtnUp->isEnabled());
    mnRefresh->setEnabled(BtnRefeash->isEnabled());
    // A scroll area reports the menu position in viewport coordinates, so the viewport does the
    // mapping, not the table.
    ppMenuFile->popup(ListViewFile->viewport()->mapToGlobal(At));
}

// Returns a pointer into FRows, which is valid only until rows are added or removed; callers that
// open a dialog in between should work on a copy.
const TFileItem* TfrmFileShare::SelectedItem() const {
    const QList<QTableWidgetSelectionRange> ranges = ListViewFile->selectedRanges();
    if (ranges.isEmpty())
        return nullptr;
    const int row = ranges.first().topRow();
    // The range test matters while the table and FRows briefly differ. When the last of three rows
    // is deleted, FRows already holds two while the table still has row 2 selected, and the result
    // is null.
    return row >= 0 && row < int(FRows.size()) ? &FRows[size_t(row)] : nullptr;
}

QString TfrmFileShare::StatusText() const {
    return FStatus->text();
}

void TfrmFileShare::SetStatus(const QString& Text) {
    FStatus->setText(Text);
}

void TfrmFileShare::ClearRows() {
    ListViewFile->setRowCount(0);
    FRows.clear();
    UpdateSelectionControls();
}

// The record goes in first because ShowRow reads it by row number. With three rows present, the
// new record is FRows[3] and rowCount still returns 3, so both get the same index.
void TfrmFileShare::AddRow(const TFileItem& Item) {
    FRows.push_back(Item);
    const int row = ListViewFile->rowCount();
    ListViewFile->insertRow(row);
    // ShowRow only writes into existing cells, so each one must be created here. The table takes
    // ownership of them.
    for (int c = 0; c < ColumnCount; ++c)
        ListViewFile->setItem(row, c, new QTableWidgetItem);
    ListViewFile->item(row, ColSize)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    ListViewFile->item(row, ColPwd)->setTextAlignment(Qt::AlignCenter);
    ShowRow(row);
}

void TfrmFileShare::ShowRow(int Row) {
    const TFileItem& item = FRows[size_t(Row)];
    // The texts are taken by column number, so FileRowTexts has to supply one for each column, in
    // the order of TColumn.
    const QStringList texts = FileRowTexts(item);
    for (int c = 0; c < ColumnCount; ++c)
        ListViewFile->item(Row, c)->setText(texts[c]);
    ListViewFile->item(Row, ColName)->setIcon(FileTypeIcon(FileIconIndex(item.FileName)));
}

// Items is passed by value, so it survives ClearRows whatever the caller handed in. Painting is
// suspended during the loop so that a long list is drawn once instead of row by row.
void TfrmFileShare::ShowItems(std::vector<TFileItem> Items) {
    ClearRows();
    ListViewFile->setUpdatesEnabled(false);
    for (const TFileItem& item : Items)
        AddRow(item);
    ListViewFile->setUpdatesEnabled(true);
}

void TfrmFileShare::DoGetFileList(bool IsOk, const QString& FileList) {
    ClearRows();
    if (IsOk && !FileList.trimmed().isEmpty()) {
        FFileList = FileList;
        ShowItems(ParseFileList(FileList));
    }
    if (!IsOk)
        ShowMessageBox(this, QStringLiteral("获取文件列表失败！"), QStringLiteral("提示"),
                       TMsgIcon::Error);
    // Reached on success and on failure alike; it ends the lock and the wait count that the
    // refresh timer started.
    EnabledControl(true);
}

void TfrmFileShare::AddUpFileTask(const QString& AFileName, const QString& APwd,
                                  const QString& AMark) {
    if (!TFtpClientThread::HasAccount(FClient)) {
        ShowMessageBox(this, QStringLiteral("服务器没有提供上传帐号，文件无法上传！"),
                       QStringLiteral("提示"), TMsgIcon::Error);
        return;
    }
    const std::optional<TFileItem> item =
        NewShareFile(AFileName, APwd, AMark, FClient.MeInfo.UserId, QDateTime::currentDateTime());
    if (!item) {
        ShowMessageBox(this, QStringLiteral("无法读取本地文件！"), QStringLiteral("提示"),
                       TMsgIcon::Error);
        return;
    }
    FFileItem = *item;
    FRouter.Expect(this, pc::ADD_FILE_SHARE);
    FClient.AddFileShare(FFileItem);
}

// Continues the upload once the server has given the file its ID. On failure no unlocking is
// needed for this step, because an upload locks the window only at WM_UploadBegin.
void TfrmFileShare::DoAddFileShare(bool IsOk, int ID) {
    if (!IsOk) {
        ShowMessageBox(this, QStringLiteral("上传文件失败！"), QStringLiteral("提示"),
                       TMsgIcon::Error);
        return;
    }
    FFileItem.ID = ID;
    TFtpClientThread* worker = TFtpClientThread::ForAccount(FClient, this);
    worker->UploadType = UT_ShareFile;
    worker->UserID = FClient.MeInfo.UserId;
    worker->FileName = FFileItem.FileName;
    worker->SaveName = FFileItem.SaveName;
    worker->FileID = ID;
    // Started only after the fields are filled, since the worker runs on its own thread from here
    // on.
    worker->start();
}

// Receives the workers' notices as events on the window's own thread, so the controls can be
// touched here. The type test must come before the cast; other events go to the base class.
void TfrmFileShare::customEvent(QEvent* Event) {
    if (Event->type() != TWorkerNotice::EventType())
        return QWidget::customEvent(Event);
    const auto* notice = static_cast<TWorkerNotice*>(Event);
    // Value is a percentage only in the progress notices, where 42 becomes "42%"; in
    // WM_ShareFileStored it is the file ID.
    const QString percent = QString::number(notice->Value) + u'%';
    switch (notice->Message) {
    case WM_UploadBegin:
        SetStatus(QStringLiteral("正在准备上传文件..."));
        EnabledControl(false);
        break;
    case WM_UploadProgress:
        SetStatus(QStringLiteral("上传进度：") + percent);
        break;
    case WM_UploadFailed:
        SetStatus(QStringLiteral("上传文件出错咯！"));
        EnabledControl(true);
        break;
    // The file has been stored, but the window stays locked until the server confirms the end of
    // the upload and DoFileUpEnd runs.
    case WM_ShareFileStored:
        FRouter.Expect(this, pc::FILE_UP_END, int(notice->Value));
        FClient.FileUpEnd(int(notice->Value));
        break;
    case WM_DownProgress:
        SetStatus(QStringLiteral("下载进度：") + percent);
        break;
    case WM_DownFailed:
        // Only the last part of the path is shown: "C:/docs/a.zip" appears as "a.zip".
        SetStatus(QStringLiteral("下载文件[") + QFileInfo(notice->FileName).fileName() +
                  QStringLiteral("]出错咯！"));
        break;
    }
}

void TfrmFileShare::DoFileUpEnd(int ID) {
    TFileItem item = FFileItem;
    item.ID = ID;
    // The row knows that the file has a password, not the password.
    item.IsHavePwd = !item.Pwd.isEmpty();
    item.Pwd.clear();
    // The server keeps the file's name, not the uploader's local path.
    item.FileName = FileNamePart(FFileItem.FileName);
    item.IsOk = true;
    AddRow(item);
    SetStatus(QStringLiteral("上传文件完成！"));
    EnabledControl(true);
}

void TfrmFileShare::EditFile(int ID, const QString& FileName, const QString& Pwd,
                             const QString& Mark, bool ClearPwd) {
    FRouter.Expect(this, pc::EDIT_FILE_SHARE, ID);
    FClient.EditFileShare(ID, FileName, Pwd, Mark, ClearPwd);
}

void TfrmFileShare::DoEditFileShare(bool IsOk, const QString& FileInfo) {
    if (!IsOk) {
        ShowMessageBox(this, QStringLiteral("修改文件信息失败！"), QStringLiteral("提示"),
                       TMsgIcon::Error);
    } else if (const std::optional<TFileInfo> info = ParseFileInfo(FileInfo)) {
        for (int row = int(FRows.size()) - 1; row >= 0; --row) {
            TFileItem& item = FRows[size_t(row)];
            if (item.ID != info->FileId)
                continue;
            item.FileName = info->FileName;
            item.IsHavePwd = info->HasPwd;
            item.Mark = info->Mark;
            ShowRow(row);
            break;
        }
    }
    EnabledControl(true);
}

void TfrmFileShare::DeleteSelected() {
    const TFileItem* item = SelectedItem();
    if (!item)
        return;
    const QString text =
        QStringLiteral("确定要删除共享文件[%1]吗！").arg(FileNamePart(item->FileName));
    if (!ShowMessageBox(this, text, QStringLiteral("提示"), TMsgIcon::Question))
        return;
    // The row stays in the list until the server confirms; DoDelFileShare removes it and unlocks
    // the window.
    EnabledControl(false);
    FRouter.Expect(this, pc::DEL_FILE_SHARE, item->ID);
    FClient.DelFileShare(item->ID, item->SaveName);
}

void TfrmFileShare::DoDelFileShare(bool IsOk, int ID) {
    if (IsOk) {
        // Going from the end keeps the numbers of unvisited rows valid. With IDs 5, 7, 5 and ID 5
        // deleted, row 2 goes first, then row 0. Record and table row are removed together to keep
        // them parallel.
        for (int row = int(FRows.size()) - 1; row >= 0; --row)
            if (FRows[size_t(row)].ID == ID) {
                FRows.erase(FRows.begin() + row);
                ListViewFile->removeRow(row);
            }
    } else {
        ShowMessageBox(this, QStringLiteral("删除文件共享失败！"), QStringLiteral("提示"),
                       TMsgIcon::Error);
    }
    EnabledControl(true);
}

void TfrmFileShare::DownloadSelected() {
    const TFileItem* selected = SelectedItem();
    if (!selected)
        return;
    const TFileItem item = *selected;
    const QString url = ShareFileUrl(FClient.FileWebRoot, FToUserID, item.SaveName);
    if (url.isEmpty()) {
        ShowMessageBox(this, QStringLiteral("该文件的存放名称不正确，无法下载！"),
                       QStringLiteral("提示"), TMsgIcon::Error);
        return;
    }
    if (!item.IsHavePwd)
        return Download(item, url);
    // The server checks the password and hands out an address that works for a few minutes.
    QString answer;
    if (AsksFilePassword(item, FToUserID, FClient.MeInfo.UserId) &&
        (!InputPassword || !InputPassword(answer, this)))
        return;
    FAwaitingLink[item.ID] = item;
    EnabledControl(false);
    FRouter.Expect(this, pc::SHARE_FILE_LINK, item.ID);
    FClient.GetShareFileLink(item.ID, answer);
}

void TfrmFileShare::DoShareFileLink(bool IsOk, int ID, const QString& URL,
                                    const QString& ErrorInfo) {
    EnabledControl(true);
    const auto waiting = FAwaitingLink.find(ID);
    if (waiting == FAwaitingLink.end())
        return;
    const TFileItem item = waiting->second;
    FAwaitingLink.erase(waiting);
    if (!IsOk || URL.isEmpty()) {
        ShowMessageBox(this,
                       ErrorInfo.isEmpty() ? QStringLiteral("密码不正确，您无权下载该文件！")
                                           : ErrorInfo,
                       QStringLiteral("提示"), TMsgIcon::Error);
        return;
    }
    Download(item, URL);
}

void TfrmFileShare::Download(const TFileItem& Item, const QString& Url) {
    const QString proposed = FileNamePart(Item.FileName);
    const QString target =
        SaveDlg ? SaveDlg(this, proposed, QFileInfo(proposed).suffix()) : QString();
    if (target.isEmpty())
        return;
    SetStatus(QStringLiteral("正在准备下载文件..."));
    FDownFileThread->AddTask({Url, target});
}

void TfrmFileShare::closeEvent(QCloseEvent* Event) {
    FRouter.Detach(this);
    if (OnClose)
        OnClose(this);
    FDownFileThread.reset();
    QWidget::closeEvent(Event);
}

void TfrmFileShare::resizeEvent(QResizeEvent* Event) {
    QWidget::resizeEvent(Event);
    PlWait->move(rect().center() - PlWait->rect().center());
}

QWidget* OpenFileShareForm(TKestAppClient& Client, const QString& UserID,
                           std::function<void(QWidget* Form)> OnClose) {
    auto* form = new TfrmFileShare(Client);
    form->OnClose = std::move(OnClose);
    form->SetToUserID(UserID);
    return form;
}
