// Opening and closing a document, and its preview.
#include "ui/Main.h"

void TForm1::LoadFile() {}

void TForm1::Preview() {}

void TForm1::mLoadClick() {}

void TForm1::mCloseClick() {}

void TForm1::mOptionsClick() {}
