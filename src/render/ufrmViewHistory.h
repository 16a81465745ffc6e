#pragma once

// "浏览历史记录": pages through a selection of the local store, ten records a page.

#include "render/uHistoryPager.h"

#include <QDialog>

class QComboBox;
class QLabel;
class TDataManage;
class TWebPane;

class TfrmViewHistory : public QDialog {
    Q_OBJECT

public:
    explicit TfrmViewHistory(TDataManage& Store, QWidget* Parent = nullptr);

    void SetDeptID(const QString& Value) { FPager.DeptID = Value; }
    void SetRoomID(int Value) { FPager.RoomID = Value; }
    void SetFromUser(const QString& Value) { FPager.FromUser = Value; }
    void SetToUser(const QString& Value) { FPager.ToUser = Value; }
    void SetHistoryType(THistoryType Value) { FPager.HistoryType = Value; }
    int DataCount() const { return FPager.DataCount(); }
    int PageCount() const { return FPager.PageCount(); }

    void ShowDataInfo();
    void LoadData(int PageIndex);

private:
    THistoryPager FPager;
    TWebPane* FWeb;
    QComboBox* FPages;
    QLabel* FCount;
};

// A private conversation's history (the own id, the peer's id, HT_ImMes).
void ShowHistory(TDataManage& Store, const QString& FromUser, const QString& ToUser,
                 THistoryType HistoryType, QWidget* Parent = nullptr);
// A room's history: HT_PubMes, HT_AloneMes or HT_ZhiLin.
void ShowRoomHistory(TDataManage& Store, const QString& DeptID, int RoomID, const QString& FromUser,
                     THistoryType HistoryType, QWidget* Parent = nullptr);
