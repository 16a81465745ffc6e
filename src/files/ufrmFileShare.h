#pragma once

// The shared files of one user ("文件共享"): the list with search and refresh, and for the owner
// and the service staff upload, edit and delete; anybody who may see the list downloads a file,
// giving its password when it has one. The list lives on the chat server, the files on the file
// server (uploads through an FTP worker, downloads through the window's HTTP worker). The server
// checks a password and answers with a short-lived address of the protected file.

#include "files/uFileShareRouter.h"
#include "link/DataUnit.h"

#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableWidget;
class QTimer;
class TDownFileThread;
class TKestAppClient;

class TfrmFileShare : public QWidget, public TFileShareRouter::TReceiver {
    Q_OBJECT
public:
    enum TColumn { ColName, ColSize, ColPwd, ColDate, ColMark, ColumnCount };

    explicit TfrmFileShare(TKestAppClient& Client, QWidget* Parent = nullptr);
    ~TfrmFileShare() override;

    QString ToUserID() const { return FToUserID; }
    // Sets whose files the window shows, then refreshes.
    void SetToUserID(const QString& UserID);

    void Refresh();
    void Search();
    void AddUpFileTask(const QString& AFileName, const QString& APwd, const QString& AMark);
    // An empty Pwd keeps the password; ClearPwd removes it.
    void EditFile(int ID, const QString& FileName, const QString& Pwd, const QString& Mark,
                  bool ClearPwd = false);
    void DeleteSelected();
    void DownloadSelected();
    // False locks the window while it waits for the server; true unlocks it.
    void EnabledControl(bool ABool);
    bool IsLocked() const { return FLocked; }

    // The rows' records, in list order.
    const std::vector<TFileItem>& Rows() const { return FRows; }
    const TFileItem* SelectedItem() const;
    QString StatusText() const;

    // The password prompt and the save dialog; tests replace them.
    std::function<bool(QString& Password, QWidget* Parent)> InputPassword;
    std::function<QString(QWidget* Parent, const QString& Proposed, const QString& Extension)>
        SaveDlg;
    // The window is closing; the main window deregisters it.
    std::function<void(QWidget* Form)> OnClose;

    QPushButton* BtnUp;
    QPushButton* BtnDown;
    QPushButton* BtnDelete;
    QPushButton* BtnEdit;
    QLineEdit* EdtKeyWord;
    QPushButton* BtnSearch;
    QPushButton* BtnRefeash;
    QTableWidget* ListViewFile;
    QLabel* PlWait;
    QMenu* ppMenuFile;
    QAction* mnDown;
    QAction* mnEdit;
    QAction* mnDelete;
    QAction* mnUp;
    QAction* mnRefresh;
    QTimer* trmRefreash;
    QTimer* TmrWait;

protected:
    void customEvent(QEvent* Event) override;
    void closeEvent(QCloseEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;

private:
    void DoGetFileList(bool IsOk, const QString& FileList) override;
    void DoAddFileShare(bool IsOk, int ID) override;
    void DoFileUpEnd(int ID) override;
    void DoEditFileShare(bool IsOk, const QString& FileInfo) override;
    void DoDelFileShare(bool IsOk, int ID) override;
    void DoShareFileLink(bool IsOk, int ID, const QString& URL, const QString& ErrorInfo) override;
    // Offers the save dialog and queues the download of `Item` from `Url`.
    void Download(const TFileItem& Item, const QString& Url);

    void BuildControls();
    void ClearRows();
    void AddRow(const TFileItem& Item);
    void ShowRow(int Row);
    void ShowItems(std::vector<TFileItem> Items);
    void UpdateSelectionControls();
    void SetStatus(const QString& Text);
    void ShowMenu(const QPoint& At);

    TKestAppClient& FClient;
    TFileShareRouter& FRouter;
    QString FToUserID;
    TFileItem FFileItem; // the upload in progress
    QString FFileList;
    std::unique_ptr<TDownFileThread> FDownFileThread;
    std::vector<TFileItem> FRows;
    std::map<int, TFileItem> FAwaitingLink; // downloads waiting for their address, by file id
    QLabel* FStatus;
    bool FLocked = false;
    bool FCanChange = true;
    int FRefreshTicks = 0;
    int FWaitTicks = 0;
};

// A file-share window of the user on the client, telling `OnClose` when it closes (the main
// window's opener, registered with SetFileShareFormOpener).
QWidget* OpenFileShareForm(TKestAppClient& Client, const QString& UserID,
                           std::function<void(QWidget* Form)> OnClose);
