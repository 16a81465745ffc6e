#pragma once

// The program speaks Chinese whatever the system's language: the Chinese translations of Qt's
// own texts (message-box buttons, file dialogs) and of the browser (context menus) that the
// system installs are loaded at start-up.

#include <QStringList>

// Installs the translators on the application; returns the catalogues it could not load (empty
// when all were found).
QStringList LoadQtTranslations();
