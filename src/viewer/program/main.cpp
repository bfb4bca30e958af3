// K740Prw: the viewer of roll-mode recordings. Started with the name of a recording it opens
// that one at once; without one it shows its splash for a second first.
#include "viewer/program/main_form.h"
#include "viewer/units.h"

#include <QApplication>
#include <QSplashScreen>
#include <QThread>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("K740Prw");
    const QStringList arguments = QApplication::arguments();
    const bool withFile = arguments.size() == 2;
    std::unique_ptr<QSplashScreen> splash;
    if (!withFile) {
        splash = std::make_unique<QSplashScreen>(k740::ViewerSplashPicture());
        splash->show();
        QApplication::processEvents();
    }
    const std::string unitsPath = k740::UnitsFilePath();
    k740::TMainForm form(withFile ? arguments[1] : QString());
    k740::LoadUnits(form.Model().Units(), unitsPath);
    if (splash) {
        QThread::msleep(1000);
        splash->finish(&form);
    }
    form.show();
    const int result = QApplication::exec();
    k740::SaveUnits(form.Model().Units(), unitsPath);
    return result;
}
