#pragma once

// The platform's sound playback for alert sounds: PlayWaveFile starts a ".wav" file and
// returns at once; a file that cannot be played is ignored. Programs hand it to the message
// helpers with SetSoundPlayer(PlayWaveFile). User-interface thread only.

#include <QString>

void PlayWaveFile(const QString& FileName);
