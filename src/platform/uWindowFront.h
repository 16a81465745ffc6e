#pragma once

// A window the user asked for comes to the front with the focus: shown, back from minimised
// (keeping a maximised state), raised and activated.

class QWidget;

void BringToFront(QWidget* Window);
