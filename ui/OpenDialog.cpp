#include "ui/OpenDialog.h"

bool TOpenDialog::Execute(QWidget* parent) {
    (void)parent;
    return false;
}

QString TOpenDialog::QtFilter() const {
    return {};
}
