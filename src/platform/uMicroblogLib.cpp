/*
 * Joins the caller's token exchange to the authorisation window, giving it the callback address, a
 * function that shows the page and answers with the verifier, and one that disposes of the window
 * and reports the result.
 */
#include "platform/uMicroblogLib.h"

#include "platform/uMicroblogAuth.h"

#include <QPointer>
#include <QTimer>
#include <QUrl>

void GetUserToken(QWidget* Parent, const TMicroblogAuthorize& Authorize,
                  const std::function<void(bool IsOk)>& Done) {
    auto* window = new TMicroblogAuthWindow(Parent);
    if (!window->Listen()) {
        delete window;
        Done(false);
        return;
    }
    // The window can vanish with its Parent while the exchange runs, so the callbacks check this
    // first.
    const QPointer<TMicroblogAuthWindow> guard(window);
    Authorize(
        window->CallbackAddress(),
        [guard](const QUrl& Page, const QString& Token,
                std::function<void(const QString& Verifier)> Answer) {
            if (!guard) {
                Answer(QString());
                return;
            }
            guard->SetToken(Token);
            // Shown from the event loop, not from inside the packet's dispatch.
            QTimer::singleShot(0, guard, [guard, Page, Answer] {
                QString verifier;
                const bool granted = guard->Authorize(Page, verifier);
                // An empty verifier says that the user did not authorise.
                Answer(granted ? verifier : QString());
            });
        },
        [guard, Done](bool IsOk) {
            if (guard)
                guard->deleteLater();
            Done(IsOk);
        });
}
