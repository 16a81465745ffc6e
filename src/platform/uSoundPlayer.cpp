/*
 * Plays each sound through its own effect object, owned by the application until it deletes
 * itself, so sounds can overlap.
 */
#include "platform/uSoundPlayer.h"

#include <QCoreApplication>
#include <QSoundEffect>
#include <QUrl>

void PlayWaveFile(const QString& FileName) {
    auto* effect = new QSoundEffect(QCoreApplication::instance());
    // Each effect lives until its sound has played or failed to load.
    QObject::connect(effect, &QSoundEffect::playingChanged, effect, [effect] {
        // The signal also fires when playing starts. deleteLater waits until the effect has
        // finished emitting it.
        if (!effect->isPlaying())
            effect->deleteLater();
    });
    QObject::connect(effect, &QSoundEffect::statusChanged, effect, [effect] {
        if (effect->status() == QSoundEffect::Error)
            effect->deleteLater();
    });
    effect->setSource(QUrl::fromLocalFile(FileName));
    effect->play();
}
