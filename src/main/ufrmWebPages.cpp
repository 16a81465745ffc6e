/*
 * Maps tab captions to the page classes that fill them. The Kinds table is the single source for
 * both functions: CreateWebPageForm searches it and WebPageCaptions lists it, so a page added
 * there is known to both.
 */
#include "main/ufrmWebPages.h"

#include "main/ufrmActivities.h"
#include "main/ufrmExpertWeb.h"
#include "main/ufrmIntro.h"
#include "main/ufrmKnowledge.h"
#include "main/ufrmMessagesLog.h"
#include "main/ufrmNavi.h"
#include "main/ufrmQuotation.h"
#include "main/ufrmResearch.h"
#include "main/ufrmTWriter.h"
#include "main/ufrmTradeCalc.h"
#include "main/ufrmWriterInfo.h"

namespace {

struct TWebPageKind {
    const char* Caption;
    QWidget* (*Create)(QWidget* Parent);
};

template <typename T> QWidget* Make(QWidget* Parent) {
    return new T(Parent);
}

// Works for any class with a static Caption and a constructor taking a parent.
template <typename T> constexpr TWebPageKind Kind() {
    return {T::Caption, &Make<T>};
}

// The order here is the order WebPageCaptions returns; with equal captions the first would win.
constexpr TWebPageKind Kinds[] = {
    Kind<TfrmIntro>(),     Kind<TfrmActivities>(), Kind<TfrmQuotation>(),   Kind<TfrmResearch>(),
    Kind<TfrmKnowledge>(), Kind<TfrmTradeCalc>(),  Kind<TfrmExpertWeb>(),   Kind<TfrmWriterInfo>(),
    Kind<TfrmTWriter>(),   Kind<TfrmNavi>(),       Kind<TfrmMessagesLog>(),
};

} // namespace

// The match is exact, including case and spaces; an unknown caption gives null.
QWidget* CreateWebPageForm(const QString& Caption, QWidget* Parent) {
    for (const TWebPageKind& kind : Kinds)
        if (Caption == QString::fromUtf8(kind.Caption))
            return kind.Create(Parent);
    return nullptr;
}

QStringList WebPageCaptions() {
    QStringList captions;
    for (const TWebPageKind& kind : Kinds)
        captions << QString::fromUtf8(kind.Caption);
    return captions;
}
