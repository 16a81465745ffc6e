#pragma once

// Screen-reader support shared by every window: top-level plain widgets report the window role
// with their title as the name (otherwise they are unnamed fillers), controls without a caption
// of their own take the text of their label, and new content is announced.

#include <QString>

class QWidget;

// Installs the window interface and the naming of controls as they are first shown; once, in
// main() or a test's main, after the application object exists.
void InstallAccessibleWindows();

// Gives the controls below Root that have no name the caption the user sees beside them: the
// label whose buddy they are, their label in a form or box layout, their place-holder text,
// tool tip or the enclosing group box's title.
void NameUnnamedControls(QWidget* Root);

// Tells assistive technology that Pane received Text (a message, instruction or notice).
void Announce(QWidget* Pane, const QString& Text);
