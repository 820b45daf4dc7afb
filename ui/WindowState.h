#pragma once
// The window's maximised state through a change of its native window.
// Qt gives a window a new native window when a part of it first needs
// drawing of another kind (the preview, the first time it shows a page);
// a window manager shows the new one unmaximised, so that a window
// maximised at the start or by the user fell back to its normal size as
// soon as the first page came.
class QWidget;

// From now on, a maximised window that loses its maximised state with a
// new native window gets it back; a window the user makes normal stays so.
void KeepMaximisedThroughNewWindows(QWidget* window);
