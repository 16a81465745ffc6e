#pragma once

// What the application client needs to know of the background music player to tell a room member
// where the music stands. The player itself lives with the room tools and derives from this.

#include "link/DataUnit.h"

#include <QString>

class TMusicPlayState {
public:
    virtual ~TMusicPlayState() = default;

    virtual QString FileName() const = 0; // may carry a folder
    virtual TPlayType PlayType() const = 0;
    virtual bool IsLoop() const = 0;
    virtual int Postion() const = 0; // current play position
};
