#pragma once

// Where pictures in received content may load from: the firm's image and file web roots of the
// login answer. A picture of any other address would tell its sender who read the message, or
// make every client fetch an address of the sender's choosing. The program's own pictures
// ("vximg:") are decided by their callers, not here.

#include <QList>
#include <QStringList>
#include <QUrl>

class TPictureSources {
public:
    TPictureSources() = default;
    // Roots that are not absolute http or https addresses are left out.
    explicit TPictureSources(const QStringList& WebRoots);

    // True for an http or https address with the scheme, host and port of a root and a path
    // inside the root's folder. Addresses that a browser might read differently (user info,
    // back slashes, blanks, dot segments, plain or encoded) are refused.
    bool Allows(const QString& Address) const;
    bool IsEmpty() const { return FRoots.isEmpty(); }

private:
    QList<QUrl> FRoots;
};

// The sources of the current login, set after each login answer; none before the first.
void SetPictureSources(const TPictureSources& Sources);
const TPictureSources& PictureSources();
