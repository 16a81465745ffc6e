#pragma once

// Modal message boxes of the program. Tests replace the box with a hook so that no modal box
// blocks them, and read what would have been shown.

#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

enum class TMsgIcon { Information, Warning, Error, Question };

// Returns true for OK. A question box offers OK and Cancel; the others only OK.
bool ShowMessageBox(QWidget* Parent, const QString& Text, const QString& Title, TMsgIcon Icon);

using TMessageBoxHook =
    std::function<bool(QWidget* Parent, const QString& Text, const QString& Title, TMsgIcon Icon)>;
// An empty hook restores the real boxes.
void SetMessageBoxHook(TMessageBoxHook Hook);

// A question with Yes, No and Cancel (Esc and closing the box answer Cancel).
enum class TMsgAnswer { Yes, No, Cancel };
TMsgAnswer AskYesNoCancel(QWidget* Parent, const QString& Text, const QString& Title);

using TYesNoCancelHook =
    std::function<TMsgAnswer(QWidget* Parent, const QString& Text, const QString& Title)>;
void SetYesNoCancelHook(TYesNoCancelHook Hook);

// A question with the given answers and Cancel: the index of the answer, or -1 for Cancel.
int ShowChoiceBox(QWidget* Parent, const QString& Text, const QString& Title,
                  const QStringList& Answers);

using TChoiceBoxHook = std::function<int(QWidget* Parent, const QString& Text, const QString& Title,
                                         const QStringList& Answers)>;
// An empty hook restores the real boxes.
void SetChoiceBoxHook(TChoiceBoxHook Hook);
