#pragma once

// "交易互动平台": the window of one entered room, borderless inside its tab of the room list.
// Three reading panes (public, private, instructions), the room notice, the users present, the
// creating expert's state and page, and the inputs for messages, instructions and notices. The
// room's state and rules live in TChatRoomState; this window binds widgets to them.

#include "render/uHistoryPager.h"
#include "rooms/uChatRoomState.h"
#include "rooms/uPaneFeed.h"
#include "rooms/uRoomRules.h"
#include "rooms/uRoomView.h"

#include <QWidget>
#include <functional>
#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QListView;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class TComposeBox;
class TDataManage;
class TKestAppClient;
class TRatioSplitter;
class TVideoClient;
class TWebPane;

class TfrmChat : public QWidget, public TRoomView {
    Q_OBJECT
public:
    // Features that other parts of the program add later. A control whose feature is not there
    // stays disabled.
    struct TFeatures {
        // Posts the text of a sent message or instruction to the microblog accounts.
        std::function<void(TfrmChat& Room, bool Instruction, const QString& Text)> Microblog;
        // The formatted-instruction dialog: false when cancelled, else the text and its
        // machine-readable form.
        std::function<bool(TfrmChat& Room, QString& Text, QString& HeyueStr)> CreateZhiLin;
        std::function<void(TfrmChat& Room)> Music;
        std::function<void(TfrmChat& Room)> Face;
        std::function<void(TfrmChat& Room)> OpenImage;
        std::function<void(TfrmChat& Room)> CutScreen;
        // The "↓" beside the capture button: its menu of capture options.
        std::function<void(TfrmChat& Room)> CutScreenMenu;
        // The picture list of the message being sent; its pictures start uploading.
        std::function<QString(TfrmChat& Room)> BuildImageData;
        std::function<void(TfrmChat& Room)> ClearImageList;
        // A picture pasted into the message box joins the message.
        std::function<void(TfrmChat& Room, const TImageItem& ImageItem)> InsertImage;
    };
    static TFeatures& Features();

    TfrmChat(TKestAppClient& Client, TDataManage& Store, QWidget* Parent = nullptr);
    ~TfrmChat() override;

    TKestAppClient& Client() const { return FClient; }

    // TRoomView
    TChatRoomState& State() override { return FState; }
    QString Caption() const override { return windowTitle(); }
    void EnableAllControl(bool ABool) override;
    void UpdateControl(int AUserType, const QString& ACreateUser) override;
    void SetRoomItem(const TRoomItem& RoomItem) override;
    void WriteStrToWeb(TInfoType InfoType, const QString& Str) override;
    void LoadCustomImage(const QString& vMd5FileName) override;
    void SaveRoomConfig() override;
    bool TradeModelLinked() const override;

    void SetRoomName(const QString& Name);
    // Setting the id loads the room's display settings.
    void SetRoomID(int RoomID);
    void LoadRoomConfig();
    void IntWeb();
    void ShowZhuanJiaWeb();
    // The instruction memo takes a formatted instruction and cannot be edited until it is sent
    // or cleared.
    void SetFormattedInstruction(const QString& Text, const QString& Heyue);
    QString HeyueStr;

    TPaneFeed& PublicFeed() { return *FPublic; }
    TPaneFeed& AloneFeed() { return *FAlone; }
    TPaneFeed& ZhilinFeed() { return *FZhilin; }

    // Controls other parts and the tests reach.
    TRatioSplitter* splMain;
    TRatioSplitter* RzSplitter2;
    TRatioSplitter* RzSplitter3;
    QGroupBox* GbPublic;
    QGroupBox* GbAlone;
    QGroupBox* gbInputMes;
    QGroupBox* GbZhilin;
    QGroupBox* GbUserList;
    QGroupBox* GbZhuanJiaZl;
    QGroupBox* GbInputNotice;
    QGroupBox* GbKehuNotice;
    QWidget* PlVideo;
    QWidget* PlZhiLin;
    QWidget* PlRightBottom;
    QWidget* PlUserList;
    QLabel* FXHint;
    QLabel* PlZhuanJiaState;
    QLabel* LbVideoState; // a video-teaching client that could not be started
    QLabel* PlWait;
    TWebPane* WebPublic;
    TWebPane* WebAlone;
    TWebPane* WebZhilin;
    TWebPane* WebNotice;
    TWebPane* WebZhuanJia;
    TComposeBox* MmoMesContent;
    QPlainTextEdit* MmoZhiLin;
    QPlainTextEdit* MmRoomNotice;
    QPushButton* BtnMesFont;
    QPushButton* BtnMesFace;
    QPushButton* BtnOPenImg;
    QPushButton* BtnCutScreen;
    QPushButton* BtnCutScreenMenu;
    QPushButton* BtnMusic;
    QCheckBox* CbMesWeibo;
    QComboBox* cmbItem;
    QComboBox* cbbGoodsType;
    QComboBox* CbbUserList;
    QPushButton* BtnSendMes;
    QPushButton* BtnSendkeyPopup;
    QPushButton* BtnSetCmdFont;
    QPushButton* BtnCreateZhiLin;
    QPushButton* rzbtbtnClear;
    QCheckBox* CbCmdWeibo;
    QPushButton* BtnSendCmd;
    QListView* ListViewUser;
    QPushButton* btnFontNotice;
    QPushButton* BtnSendNotice;
    QCheckBox* chkSpjy;
    QPushButton* BtnClearScreen;
    QMenu* PpMenuSend;
    QAction* mnEnter;
    QAction* mnCtrlEnter;
    QMenu* PpUser;
    QAction* mnSetAssistant;
    QAction* mnKick;
    QAction* mnViewBackList;
    QAction* mnViewAssistant;
    QMenu* PpMenuHistory;

    void BtnSendMesClick();
    void BtnSendCmdClick();
    void BtnSendNoticeClick();
    void rzbtbtnClearClick();
    // Shows the user menu at the position as the right mouse button does.
    void PopupUserMenu(const QPoint& GlobalPos);
    void ShowHistoryOf(THistoryType HistoryType);

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;
    void closeEvent(QCloseEvent* Event) override;

private:
    void BuildControls();
    QWidget* BuildInputArea();
    QWidget* BuildRightHalf();
    QWidget* BuildRightBottom();
    void BuildMenus();
    void BindUsers();
    void ApplyControls();
    void ApplyFeatures();
    void DressPanes();
    // The recipient combo shows "所有用户" and then the user rows.
    void MirrorRecipients();
    void InsertRecipients(int First, int Last);
    void RemoveRecipients(int First, int Last);
    void ChooseMemoFont(QWidget* Memo, QPushButton* Recolor);
    void SyncRecipient(int Recipient);
    void CenterWait();

    TKestAppClient& FClient;
    TDataManage& FStore;
    TChatRoomState FState;
    std::unique_ptr<TPaneFeed> FPublic;
    std::unique_ptr<TPaneFeed> FAlone;
    std::unique_ptr<TPaneFeed> FZhilin;
    bool FEnabled = true;
    bool FSyncing = false;
    TRoomControls FControls;
    TVideoClient* FVideo = nullptr;
};
