/*
 * Builds the music dialog in its constructor, lists the music files and turns button clicks into
 * commands for a room. FPanel decides the texts, the commands and which controls are enabled; the
 * dialog only shows those decisions. A change of selection goes through SelectionChanged to Apply,
 * while a click builds a command and hands it to Send, which passes it to the client and closes
 * the dialog. ShowMusicForm first looks for the client's player and opens no dialog without one.
 */
#include "tools/ufrmMusic.h"

#include "link/uKestAppClient.h"
#include "platform/uMessageBox.h"
#include "platform/uMusicPlayLib.h"
#include "shell/uPathInfo.h"
#include "tools/uMusicPlay.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Buttons in a QDialog are auto-default unless told otherwise; switching that off keeps Enter from
// pressing one and sending a command by accident.
QPushButton* Button(QWidget* Parent, const char* Name, const char* Caption) {
    auto* button = new QPushButton(QString::fromUtf8(Caption), Parent);
    button->setObjectName(QString::fromLatin1(Name));
    button->setAutoDefault(false);
    return button;
}

} // namespace

TfrmMusic::TfrmMusic(TKestAppClient& Client, TMusicPlay& Player, int RoomID,
                     const TMusicPanel::TFileLength& FileLength, QWidget* Parent)
    : QDialog(Parent)
    , FClient(Client)
    , FRoomID(RoomID)
    , FPanel(Player, RoomID) {
    setObjectName(QStringLiteral("frmMusic"));
    setWindowTitle(QStringLiteral("背景音乐设置"));
    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox(QStringLiteral("音乐菜单"), this);
    auto* groupLayout = new QVBoxLayout(group);
    LvMusic = new QTreeWidget(group);
    LvMusic->setObjectName(QStringLiteral("LvMusic"));
    LvMusic->setColumnCount(3);
    LvMusic->setHeaderLabels({QStringLiteral("名称"), QStringLiteral("时长"), QString()});
    LvMusic->setRootIsDecorated(false);
    LvMusic->setSelectionBehavior(QAbstractItemView::SelectRows);
    QHeaderView* header = LvMusic->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    header->resizeSection(1, 100);
    header->resizeSection(2, 30);
    groupLayout->addWidget(LvMusic);
    layout->addWidget(group, 1);

    CbLoop = new QCheckBox(QStringLiteral("循环播放"), this);
    CbLoop->setObjectName(QStringLiteral("CbLoop"));
    BtnPlay = Button(this, "BtnPlay", "播放");
    BtnPause = Button(this, "BtnPause", "暂停");
    BtnPause->setProperty("Tag", int(PT_Pause));
    BtnStop = Button(this, "BtnStop", "停止");
    BtnStop->setProperty("Tag", int(PT_Stop));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(CbLoop);
    buttons->addStretch();
    for (QPushButton* b : {BtnPlay, BtnPause, BtnStop})
        buttons->addWidget(b);
    layout->addLayout(buttons);
    LbNowMusic = new QLabel(this);
    LbNowMusic->setObjectName(QStringLiteral("LbNowMusic"));
    LbState = new QLabel(this);
    LbState->setObjectName(QStringLiteral("LbState"));
    auto* labels = new QHBoxLayout;
    labels->addWidget(LbNowMusic, 1);
    labels->addWidget(LbState);
    layout->addLayout(labels);
    resize(460, 380);

    const QList<TMusicFile> files = FPanel.ListFiles(PathInfo().MusicPath(), FileLength);
    // Rows are added in the order of `files`, so an index into that list is also the row number;
    // the lookup of the current music below relies on this.
    for (const TMusicFile& file : files) {
        auto* row =
            new QTreeWidgetItem(LvMusic, {file.Caption, TMusicPanel::DurationText(file.LengthMs)});
        row->setData(0, Qt::UserRole, file.Path);
    }
    ShowLabels();
    connect(LvMusic, &QTreeWidget::itemSelectionChanged, this, &TfrmMusic::SelectionChanged);
    // A negative row means that the player's music is not among the listed files; the labels and
    // the loop box then stay as they were set up.
    const int current = FPanel.PlayerRow(files);
    if (current >= 0) {
        // The panel learns the name and play state before the row is selected, because selecting
        // it runs SelectionChanged, which asks the panel about that row.
        FPanel.SetNowMusicName(files[current].Caption);
        FPanel.SetNowPlayType(Player.PlayType());
        ShowLabels();
        LvMusic->setCurrentItem(LvMusic->topLevelItem(current));
        // Set after the selection, whose Apply may tick or clear the box itself; the player's own
        // loop state has to win.
        CbLoop->setChecked(Player.IsLoop());
    }
    // Needed when no row was selected above, since no signal has fired then and the buttons would
    // keep their initial enabled state.
    SelectionChanged();

    connect(BtnPlay, &QPushButton::clicked, this, [this] {
        const QList<QTreeWidgetItem*> selected = LvMusic->selectedItems();
        if (!selected.isEmpty())
            Send(FPanel.PlayCommand(selected.first()->text(0), CbLoop->isChecked()),
                 TMusicPanel::AfterPlay());
    });
    connect(BtnPause, &QPushButton::clicked, this,
            [this] { Send(FPanel.PauseCommand(CbLoop->isChecked()), TMusicPanel::AfterPause()); });
    connect(BtnStop, &QPushButton::clicked, this,
            [this] { Send(FPanel.StopCommand(CbLoop->isChecked()), TMusicPanel::AfterStop()); });
}

void TfrmMusic::SelectionChanged() {
    const QList<QTreeWidgetItem*> selected = LvMusic->selectedItems();
    Apply(FPanel.Selection(selected.isEmpty() ? QString() : selected.first()->text(0)));
}

// LoopTicked is optional: without a value the user's tick is left alone, and only the enabled
// state of the box changes.
void TfrmMusic::Apply(const TMusicControls& Controls) {
    CbLoop->setEnabled(Controls.Loop);
    BtnPlay->setEnabled(Controls.Play);
    BtnPause->setEnabled(Controls.Pause);
    BtnStop->setEnabled(Controls.Stop);
    if (Controls.LoopTicked)
        CbLoop->setChecked(*Controls.LoopTicked);
}

void TfrmMusic::ShowLabels() {
    LbNowMusic->setText(FPanel.NowMusicText());
    LbState->setText(FPanel.StateText());
}

// The command is an argument, so the panel has already built it when this body runs, and
// ShowLabels reads the panel's state after that step. accept() comes last and ends the exec() of a
// modal dialog.
void TfrmMusic::Send(const TMusicItem& Item, const TMusicControls& After) {
    FClient.PlayMusic(Item);
    ShowLabels();
    Apply(After);
    accept();
}

void ShowMusicForm(TKestAppClient& Client, int RoomID, QWidget* Parent) {
    TMusicPlay* player = MusicPlayOf(Client);
    if (!player) {
        ShowMessageBox(Parent, QStringLiteral("背景音乐播放器不可用！"), QStringLiteral("提示"),
                       TMsgIcon::Error);
        return;
    }
    // The form lives on the stack and exec() blocks until it closes, so the references to the
    // client and the player are needed no longer than this call.
    TfrmMusic form(Client, *player, RoomID, MusicFileLength, Parent);
    form.exec();
}
