#pragma once

// The screen-area capture library. CameraSubArea covers the screen with a still picture of it,
// lets the user drag a rectangle and returns 1 with that area on the clipboard as a bitmap;
// Esc, a right click or an empty rectangle returns 0 and leaves the clipboard alone. It blocks
// (processing events) until the user is done. User-interface thread only.

#include <QByteArray>

class QImage;

int CameraSubArea();

// The clipboard's bitmap as JPEG bytes; empty when the clipboard holds no picture.
QByteArray ClipboardImageAsJpeg();
// A picture as JPEG bytes, as a capture is saved; empty for a null picture.
QByteArray ImageAsJpeg(const QImage& Image);
