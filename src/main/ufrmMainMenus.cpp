// The menus and the tool bar of the main window, and the rules that hide their items.

#include "backoffice/fCustomer.h"
#include "backoffice/fDept.h"
#include "backoffice/fExpert.h"
#include "backoffice/fExpertSms.h"
#include "backoffice/fOperator.h"
#include "backoffice/fPublic.h"
#include "backoffice/fPwdModify.h"
#include "link/uKestAppClient.h"
#include "link/uUserRights.h"
#include "main/uMainRules.h"
#include "main/ufrmAbout.h"
#include "main/ufrmCourse.h"
#include "main/ufrmMain.h"
#include "microblog/ufrmSendWeibo.h"
#include "platform/uProcess.h"
#include "rooms/ufrmInputNotice.h"
#include "shell/uAppConfig.h"
#include "tools/fVornexTrade.h"

#include <QMenuBar>
#include <QToolBar>

namespace {

// Fills the menu bar and the tool bar, then hides what the logged-in user should not see. Each
// item gets an object name for lookup and a number in its "Tag" property. ApplyModulePermissions
// checks that number against the user's module list, while the two user-type methods find items by
// name and apply optional show or hide rules. Triggered items mostly open a tab by caption or a
// window of their own, some only after the database connects. Both bars must be built before the
// hiding methods run, because these use some lookups unchecked.
int TagOf(const QAction* Action) {
    return Action->property("Tag").toInt();
}

// The rule has three states: true shows the item, false hides it, and an unset value leaves the
// visibility as an earlier step left it.
void ApplyMenuRule(QAction* Item, const std::optional<bool>& Visible) {
    if (Item && Visible)
        Item->setVisible(*Visible);
}

// Adds a menu item; an item without an action is shown disabled until its window exists.
QAction* AddItem(QMenu* Menu, const char* Name, const QString& Caption, int Tag,
                 std::function<void()> Handler, const QKeySequence& Key = {}) {
    auto* action = Menu->addAction(Caption);
    action->setObjectName(QString::fromLatin1(Name));
    action->setProperty("Tag", Tag);
    action->setShortcut(Key);
    // The menu is the connection's context, so the handler is dropped with the menu.
    if (Handler)
        QObject::connect(action, &QAction::triggered, Menu, std::move(Handler));
    else
        action->setEnabled(false);
    return action;
}

// An item that exists without an action of its own (tick items, placeholders of the design).
QAction* AddInert(QMenu* Menu, const char* Name, const QString& Caption, int Tag, bool Checkable) {
    // Unlike AddItem without a handler, this leaves the item enabled, so a checkable one can still
    // be ticked by the user.
    auto* action = Menu->addAction(Caption);
    action->setObjectName(QString::fromLatin1(Name));
    action->setProperty("Tag", Tag);
    action->setCheckable(Checkable);
    return action;
}

// The menu and its title in the bar are separate objects with separate names: "mnCrm" is found
// with Menu, its title with Action as "mnCrmAction".
QMenu* AddMenu(QMenuBar* Bar, const char* Name, const QString& Caption, int Tag = 0) {
    QMenu* menu = Bar->addMenu(Caption);
    menu->setObjectName(QString::fromLatin1(Name));
    menu->menuAction()->setObjectName(QString::fromLatin1(Name) + QStringLiteral("Action"));
    menu->menuAction()->setProperty("Tag", Tag);
    return menu;
}

} // namespace

// FLeftColumn must exist before this runs, because the item that hides the column is connected
// straight to it.
void TfrmMain::BuildMenus() {
    QMenuBar* bar = menuBar();
    // Returns a handler with its own copy of the caption, which must outlive this call. The
    // caption is the key by which a tab is found again, so it has to match other openers of the
    // same tab exactly.
    const auto tab = [this](const QString& caption) {
        return [this, caption] { ShowTabWindow(caption); };
    };

    // Back-office commands open the database connection first and nothing when that fails.
    const auto connected = [this](void (*Open)(QWidget*)) {
        return [this, Open] {
            if (ConnectDatabase(this))
                Open(this);
        };
    };
    QMenu* sys = AddMenu(bar, "mnSystem", QStringLiteral("系统"));
    AddItem(sys, "mnModifyPwd", QStringLiteral("修改密码"), 0, connected(ShowPwdModify));
    AddItem(sys, "mnReLogin", QStringLiteral("重新登录"), 0, [this] { ReLogin(); });
    AddItem(sys, "mnUserManage", QStringLiteral("用户管理"), 1, connected(ShowOperatorForm));
    AddItem(sys, "mnDeptManage", QStringLiteral("部门管理"), 9, connected(ShowDeptForm));
    AddItem(sys, "mnCourse", QStringLiteral("排课管理"), 91, connected(ShowCourse));
    // Starts hidden; ApplyLoginValueMenus shows it when the rule for the user's type says so.
    AddItem(sys, "mnChatLog", QStringLiteral("聊天记录"), 0, tab(QStringLiteral("聊天记录")))
        ->setVisible(false);
    sys->addSeparator();
    AddItem(sys, "mnExit", QStringLiteral("退出系统"), 0, [this] { Quit(); });

    QMenu* expert = AddMenu(bar, "mnExpertService", QStringLiteral("专家服务"));
    AddItem(expert, "mnExpertWeb", QStringLiteral("专家档案"), 2, tab(QStringLiteral("专家档案")));
    // Disabled until the room list exists to fill its tab.
    AddItem(expert, "mnChatRoom", QStringLiteral("专家直播间"), 8,
            tab(QStringLiteral("专家直播间")));
    // The item's caption is shorter than the tab's. The tab caption must equal the one behind
    // tbWriterInfo, or the menu and the tool bar would open two tabs.
    AddItem(expert, "mnWriterInfo", QStringLiteral("实战经验宝藏"), 10,
            tab(QStringLiteral("专家实战经验宝藏")));

    QMenu* assist = AddMenu(bar, "mnAssist", QStringLiteral("辅助服务"));
    AddItem(assist, "mnQuotation", QStringLiteral("资讯导航"), 3, tab(QStringLiteral("资讯导航")));
    AddItem(assist, "mnResearch", QStringLiteral("研究导航"), 4, tab(QStringLiteral("研究导航")));
    AddItem(assist, "mnKnowledge", QStringLiteral("知识百科"), 5, tab(QStringLiteral("知识百科")));
    // TAppConfig is created at the click, not while the menu is built; the other items that start
    // programs do the same.
    AddItem(
        assist, "mnCalc", QStringLiteral("计算器"), 0,
        [this] { StartProgramOrTell(this, QStringLiteral("计算器"), TAppConfig().Calculator, {}); },
        QKeySequence(Qt::Key_F8));
    AddItem(assist, "mnTradeCalc", QStringLiteral("计算工具"), 0, tab(QStringLiteral("计算工具")));
    // The module list is read when triggered, so the window gets the values of the user logged in
    // at that time.
    AddItem(
        assist, "mnTrade", QStringLiteral("交易模型"), 7,
        [this] { ShowTradeForm(FAppClient->MeInfo.EnumModule); }, QKeySequence(Qt::Key_F9));
    // Only the first entry spells out its tuple type and the others convert to it, so whichever
    // entry comes first must name it. All three end up both disabled and hidden.
    for (const auto& [name, caption, tag] : {std::tuple{"mnLinkOrder", "关联下单", 80},
                                             {"mnOrder", "下单", 81},
                                             {"mnSms", "短信发送", 88}})
        AddItem(assist, name, QString::fromUtf8(caption), tag, nullptr)->setVisible(false);

    QMenu* crm = AddMenu(bar, "mnCrm", QStringLiteral("CRM平台"), 20);
    // The form is called without the parent that `connected` would pass, so the database check is
    // written out here and for the expert form.
    AddItem(crm, "mnCustomer", QStringLiteral("客户管理"), 21, [this] {
        if (ConnectDatabase(this))
            ShowCustomerForm();
    });
    AddItem(crm, "mnIB", QStringLiteral("IB管理"), 22, nullptr);
    AddItem(crm, "mnExpertManage", QStringLiteral("专家管理"), 23, [this] {
        if (ConnectDatabase(this))
            ShowExpertForm();
    });
    AddItem(crm, "mnTWriter", QStringLiteral("服务管理"), 25, tab(QStringLiteral("服务管理")));
    AddItem(crm, "mnNavi", QStringLiteral("导航管理"), 26, tab(QStringLiteral("导航管理")));
    // Kept hidden and disabled, as the design has it.
    QAction* subscribe =
        AddItem(crm, "mnSubscribe", QStringLiteral("我的订阅"), 0, connected(ShowExpertSms));
    subscribe->setVisible(false);
    // Needed besides hiding: AddItem disables only items without a handler, and this one has one.
    subscribe->setEnabled(false);

    QMenu* weibo = AddMenu(bar, "mnWeibo", QStringLiteral("微博"));
    AddItem(weibo, "mnSendWeibo", QStringLiteral("发送微博"), 0,
            [this] { ShowSendWeibo(*FAppClient, TAppConfig().WebSite, this); });
    AddItem(weibo, "mnAuthWeibo", QStringLiteral("授权微博"), 0,
            [this] { AuthorizeWeibo(*FAppClient, this); });

    QMenu* set = AddMenu(bar, "mnSet", QStringLiteral("设置"));
    QAction* hideLeft = AddInert(set, "mnHideLeft", QStringLiteral("隐藏功能区域"), 0, true);
    // Uses toggled, which also fires when code sets the tick, so restoring a saved tick hides the
    // column too.
    connect(hideLeft, &QAction::toggled, FLeftColumn, &QWidget::setHidden);
    AddItem(set, "mnSendSysNotice", QStringLiteral("发送系统通知"), 0,
            [this] { ShowInputNotice(*FAppClient, 99, this); });
    AddItem(set, "mnSendSysAnnounce", QStringLiteral("发送系统公告"), 0,
            [this] { ShowInputNotice(*FAppClient, 3, this); });
    // Nothing is connected to these ticks here; they flip by themselves because they are
    // checkable.
    for (const auto& [name, caption] : {std::pair{"mnOpenRoomSound", "开启直播间声音提示"},
                                        {"mnOpenImSound", "开启一对一交流声音提示"},
                                        {"mnOpenMessage", "开启上下线提示"}})
        AddInert(set, name, QString::fromUtf8(caption), 0, true);
    QAction* noDisturb =
        AddInert(set, "mnNoDisturb", QStringLiteral("设置我的状态为免打扰"), 0, true);
    // Uses triggered, not toggled: setting the tick from code does not fire it, so showing a known
    // state sends no new request to the client.
    connect(noDisturb, &QAction::triggered, this,
            [this](bool checked) { FAppClient->SetNoDisturb(checked); });
    // Opens the same kind of window as the friend menu's share entry, but for the user's own id.
    AddItem(set, "mnMyShareFile", QStringLiteral("管理我的共享文件"), 89,
            [this] { ShowFileShareForm(FAppClient->MeInfo.UserId); });
    AddItem(set, "mnMicTest", QStringLiteral("耳麦测试"), 0, [this] {
        StartProgramOrTell(this, QStringLiteral("耳麦测试程序"), TAppConfig().MicroPhone, {});
    });

    // Sits directly in the bar without a submenu, so ApplyModulePermissions passes over it.
    QAction* update = bar->addAction(QStringLiteral("升级"));
    update->setObjectName(QStringLiteral("mnUpdate"));
    connect(update, &QAction::triggered, this, [this] {
        StartProgramOrTell(this, QStringLiteral("升级程序"), TAppConfig().Updater, {});
    });

    QMenu* help = AddMenu(bar, "mnHelp", QStringLiteral("帮助"));
    AddItem(help, "mnAbout", QStringLiteral("关于"), 0, [this] { ShowAbout(this); });
}

void TfrmMain::BuildToolBar() {
    ToolBar = addToolBar(QStringLiteral("ToolBar"));
    ToolBar->setObjectName(QStringLiteral("ToolBar"));
    ToolBar->setMovable(false);
    ToolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // The tab caption is a separate argument because the button text starts with a space, which
    // would not match the tab's caption.
    const auto button = [this](const char* name, const char* caption, int tag,
                               const QString& tabCaption) {
        QAction* action = ToolBar->addAction(QString::fromUtf8(caption));
        action->setObjectName(QString::fromLatin1(name));
        action->setProperty("Tag", tag);
        connect(action, &QAction::triggered, this,
                [this, tabCaption] { ShowTabWindow(tabCaption); });
        return action;
    };
    button("tbIntro", " 服务指南", 0, FirstTabCaption);
    button("tbActivities", " 账户管理", 5, QStringLiteral("账户管理"));
    button("tbChatRoom", " 专家直播间", 8, QStringLiteral("专家直播间"));
    button("tbWriterInfo", " 专家实战经验宝藏", 10, QStringLiteral("专家实战经验宝藏"));
    button("tbExpertWeb", " 专家档案", 2, QStringLiteral("专家档案"));
    ToolBar->addSeparator();
    button("tbQuotation", " 资讯导航", 3, QStringLiteral("资讯导航"));
    button("tbResearch", " 研究导航", 4, QStringLiteral("研究导航"));
    // Made without the helper since it opens a window, not a tab. It starts hidden, and
    // ApplyModulePermissions never shows a button, so a permitted module alone does not reveal it.
    QAction* trade = ToolBar->addAction(QStringLiteral(" 交易模型"));
    trade->setObjectName(QStringLiteral("tbTrade"));
    trade->setProperty("Tag", 7);
    trade->setVisible(false);
    connect(trade, &QAction::triggered, this,
            [this] { ShowTradeForm(FAppClient->MeInfo.EnumModule); });
}

void TfrmMain::ShowCmdStr(const QString& ACmdStr, const QString& ACmdFrom) {
    ShowTradeForCmd(ACmdStr, ACmdFrom, FAppClient->MeInfo.EnumModule);
}

// Searches all descendants, menus and tool bar included, and returns the first match or null.
// Object names must therefore be unique across the window, and a renamed item breaks its callers
// only at run time.
QAction* TfrmMain::Action(const QString& Name) const {
    return findChild<QAction*>(Name);
}

QMenu* TfrmMain::Menu(const QString& Name) const {
    return findChild<QMenu*>(Name);
}

// Works by hiding: apart from the CRM title, nothing is made visible again here. For the super
// administrator it returns at once and leaves every item as it was built.
void TfrmMain::ApplyModulePermissions() {
    const TMeInfo& me = FAppClient->MeInfo;
    if (me.UserType == usertype::Admin)
        return;
    QMenu* crm = Menu(QStringLiteral("mnCrm"));
    crm->menuAction()->setVisible(false);
    const auto allowed = [&](const QAction* a) {
        // The tag is looked up as text, so an item with tag 21 needs "21" in the module list.
        return InModuleList(QString::number(TagOf(a)), me.EnumModule);
    };
    // Separators are no modules and stay, even when the buttons beside them are hidden.
    for (QAction* a : ToolBar->actions())
        if (!a->isSeparator() && !allowed(a))
            a->setVisible(false);
    bool crmItemVisible = false;
    for (QAction* top : menuBar()->actions()) {
        if (!top->menu())
            continue;
        for (QAction* a : top->menu()->actions()) {
            if (!a->isSeparator() && !allowed(a))
                a->setVisible(false);
            // Checked after the hiding step, so it sees the final state. An action reports its own
            // visibility even while its menu's title is hidden. With only module 21 of the CRM
            // numbers granted, mnCustomer stays visible and brings the title back; mnSubscribe,
            // hidden when built, never counts.
            if (top->menu() == crm && a->isVisible())
                crmItemVisible = true;
        }
    }
    if (crmItemVisible)
        crm->menuAction()->setVisible(true);
}

// A rule that is set overrides what ApplyModulePermissions did to the same item if it runs later,
// since the last setVisible wins.
void TfrmMain::ApplyUserTypeMenus() {
    const TUserTypeMenus rules = LoginTypeMenus(FAppClient->MeInfo.UserType);
    ApplyMenuRule(Action(QStringLiteral("mnSendSysNotice")), rules.SendSysNotice);
    ApplyMenuRule(Action(QStringLiteral("mnSendSysAnnounce")), rules.SendSysAnnounce);
    ApplyMenuRule(Action(QStringLiteral("mnNoDisturb")), rules.NoDisturb);
}

void TfrmMain::ApplyLoginValueMenus() {
    const TUserTypeMenus rules = LoginValueMenus(FAppClient->MeInfo.UserType);
    // One rule drives the title and both items. Showing the title alone could leave an empty menu
    // if the items had been hidden by module before.
    ApplyMenuRule(Menu(QStringLiteral("mnWeibo"))->menuAction(), rules.Weibo);
    ApplyMenuRule(Action(QStringLiteral("mnSendWeibo")), rules.Weibo);
    ApplyMenuRule(Action(QStringLiteral("mnAuthWeibo")), rules.Weibo);
    ApplyMenuRule(Action(QStringLiteral("mnChatLog")), rules.ChatLog);
}
