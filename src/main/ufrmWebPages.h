#pragma once

// The web-page windows by the caption of the main window's tab that hosts them.

#include <QString>
#include <QStringList>

class QWidget;

// The window for the tab `Caption`, or null when no web-page window has that caption.
QWidget* CreateWebPageForm(const QString& Caption, QWidget* Parent = nullptr);
QStringList WebPageCaptions();
