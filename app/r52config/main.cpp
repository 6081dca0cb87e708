// r52config: the desktop configuration tool of the R52.
#include "ui/main/main_form.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("R52config"));
    QApplication::setOrganizationName(QStringLiteral("R52config"));
    r52::TMainFormFrm window;
    window.show();
    return QApplication::exec();
}
