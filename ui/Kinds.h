#pragma once
// The question OK in the options dialog asks before other kinds of text
// leave changed texts without their marks and Undo steps.
#include <cstddef>

class QWidget;

// Whether the user goes on, with count such texts, in the language of
// languageBase (0 English, 100 German).
bool AskDropKinds(QWidget* parent, std::size_t count, int languageBase);
