#pragma once

// A view's look taken from a model's own roles: the proxy answers the roles it is given
// (colours, pictures) from a function and passes everything else through.

#include <QIdentityProxyModel>
#include <functional>

class TRoleProxy : public QIdentityProxyModel {
public:
    // Returns an invalid value for roles it leaves to the source model.
    using TData = std::function<QVariant(const QModelIndex& Source, int Role)>;

    TRoleProxy(TData Data, QObject* Parent)
        : QIdentityProxyModel(Parent)
        , FData(std::move(Data)) {}

    QVariant data(const QModelIndex& Index, int Role) const override {
        const QVariant own = FData(mapToSource(Index), Role);
        return own.isValid() ? own : QIdentityProxyModel::data(Index, Role);
    }

private:
    TData FData;
};
